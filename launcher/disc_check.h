// The one test of a disc image before a build: the Xbox disc file system magic.
#pragma once

#include <string>

// Empty for a usable image, else one of four messages for the user (UTF-8).
std::string check_disc_image(const std::wstring& path);
