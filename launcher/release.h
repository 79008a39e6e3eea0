// Letting go of Direct3D and DXGI objects.
#pragma once

// Drops a reference, if any, and empties the pointer.
template <typename Interface>
void release(Interface*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}
