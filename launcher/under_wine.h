// Whether the launcher runs under Wine, where a few window and Direct3D
// behaviours need a way around them.
#pragma once

bool running_under_wine();
