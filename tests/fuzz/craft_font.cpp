// craft_font KIND SOURCE OUT [COUNT HEIGHT BOX REACH]: writes to OUT the font
// of the kind made from the TrueType font SOURCE, in the kind's own shape or
// in the one given (see crafted_font.h).
#include "crafted_font.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 8) {
        fprintf(stderr, "usage: craft_font KIND SOURCE OUT [COUNT HEIGHT BOX REACH]\nkinds:");
        for (const std::string& kind : crafted_kinds)
            fprintf(stderr, " %s", kind.c_str());
        fprintf(stderr, "\n");
        return 2;
    }
    std::ifstream source(argv[2], std::ios::binary);
    const std::string base((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    CraftShape shape = crafted_default(argv[1]);
    if (argc == 8)
        shape = {(uint32_t)std::stoul(argv[4]), (int16_t)std::stoi(argv[5]), (int16_t)std::stoi(argv[6]),
                 (int32_t)std::stol(argv[7])};
    const std::string font = craft_font(base, argv[1], shape);
    if (font.empty()) {
        fprintf(stderr, "craft_font: cannot make %s from %s\n", argv[1], argv[2]);
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out.write(font.data(), (std::streamsize)font.size());
    return out ? 0 : 1;
}
