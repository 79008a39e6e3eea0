/*
 * Runs check_disc_image on files made in a temp folder and compares the message it returns, where
 * an empty one means a usable image. write_image makes each file with a short text at a chosen
 * offset. One test varies the size, place and spelling of the marker; the other keeps one good
 * image and varies the path and the way the file is held.
 */
#include "disc_check.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace {

// The marker is 20 characters long, so at 0x10000 (65536) it needs a file of at least 65556 bytes.
const char magic[] = "MICROSOFT*XBOX*MEDIA";

// A file (sparse on the Linux side) of `size` bytes with `text` written at `offset`.
void write_image(const std::wstring& path, long long size, long long offset, const std::string& text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written;
    LARGE_INTEGER at;
    at.QuadPart = offset;
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    // The size is set after the write, so it can extend the file past the text or leave it ending
    // right behind it; with size 0 and an empty text the file stays empty.
    at.QuadPart = size;
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    // The file was opened without sharing, so it has to be closed before check_disc_image can open
    // it.
    CloseHandle(file);
}

}  // namespace

TEST(DiscCheck, FindsTheMagicAtEachOfTheFourPlaces)
{
    struct Case { const char* name; long long size; long long offset; std::string text; const char* result; };
    const Case cases[] = {
        {"game partition", 65556, 0x10000, magic, ""},
        {"one byte short", 65555, 0x10000, std::string(magic, 19), "That is not an Xbox disc image."},
        {"XGD1", 0x18310000LL + 20, 0x18310000LL, magic, ""},
        {"XGD2", 0xFDA0000LL + 4096, 0xFDA0000LL, magic, ""},
        {"XGD3", 0x2090000LL + 20, 0x2090000LL, magic, ""},
        {"one byte off", 0x2090000LL + 4096, 0x2090001LL, magic, "That is not an Xbox disc image."},
        {"other letter case", 65556, 0x10000, "microsoft*xbox*media", "That is not an Xbox disc image."},
        {"one byte changed", 65556, 0x10000, "MICROSOFT-XBOX*MEDIA", "That is not an Xbox disc image."},
        {"empty file", 0, 0, "", "That is not an Xbox disc image."},
    };
    TempFolder temp;
    for (const Case& c : cases) {
        std::wstring path = temp / L"disc.iso";
        write_image(path, c.size, c.offset, c.text);
        EXPECT_EQ(check_disc_image(path), c.result) << c.name;
        DeleteFileW(path.c_str());
    }
}

TEST(DiscCheck, NamesWhyAPathIsNoImage)
{
    TempFolder temp;
    std::wstring image = temp / L"Drovane (USA).iso";
    write_image(image, 65556, 0x10000, magic);

    EXPECT_EQ(check_disc_image(L""), "Choose a file.");
    EXPECT_EQ(check_disc_image(temp.path()), "That file does not exist.");
    EXPECT_EQ(check_disc_image(temp / L"missing.iso"), "That file does not exist.");
    // Quotes around a path are taken as part of the name, not stripped.
    EXPECT_EQ(check_disc_image(L"\"" + image + L"\""), "That file does not exist.");
    EXPECT_EQ(check_disc_image(image), "");
    // A NUL would cut the path for every Windows call: only the valid part before it would be tested.
    EXPECT_EQ(check_disc_image(image + std::wstring(1, L'\0') + L"junk"), "That file does not exist.");

    // Held open without sharing, the file exists but cannot be opened.
    HANDLE held = CreateFileW(image.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(check_disc_image(image), "That file cannot be read.");
    CloseHandle(held);
}
