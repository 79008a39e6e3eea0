#include "disc_check.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

std::string check_disc_image(const std::wstring& path)
{
    if (path.empty())
        return "Choose a file.";
    // No file name holds a NUL; every Windows call would stop there and test
    // the part before it, which the build would then never receive whole.
    if (path.find(L'\0') != std::wstring::npos)
        return "That file does not exist.";
    if (GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
        return "That file does not exist.";
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return "That file cannot be read.";

    static const char magic[20] = {'M', 'I', 'C', 'R', 'O', 'S', 'O', 'F', 'T', '*',
                                   'X', 'B', 'O', 'X', '*', 'M', 'E', 'D', 'I', 'A'};
    // The volume descriptor of a game partition alone, then of the XGD1, XGD2
    // and XGD3 full-disc layouts.
    static const long long offsets[] = {0x10000, 0x18310000, 0xFDA0000, 0x2090000};
    for (long long offset : offsets) {
        char found[20];
        if (_fseeki64(file, offset, SEEK_SET) != 0)
            continue;
        if (fread(found, 1, sizeof found, file) != sizeof found)
            continue;
        if (memcmp(found, magic, sizeof magic) == 0) {
            fclose(file);
            return "";
        }
    }
    fclose(file);
    return "That is not an Xbox disc image.";
}
