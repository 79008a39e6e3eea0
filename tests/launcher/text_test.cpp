/*
 * Pins down the edge cases of the launcher's text, path, file and environment helpers. Most tests
 * compare a helper's result with a literal; the file tests write into a temporary folder first,
 * and the environment test changes a variable of its own process. Missing files, folders and
 * overlong variables are expected to give empty results rather than errors.
 */
#include "temp_folder.h"
#include "text.h"

#include <gtest/gtest.h>

TEST(JoinPath, OneSeparatorBetweenTheParts)
{
    // Only the end of the first part decides whether a backslash is added, and either slash counts
    // there. A separator leading the second part is kept, hence the doubled one.
    struct Case { const wchar_t* a; const wchar_t* b; const wchar_t* joined; };
    const Case cases[] = {
        {L"", L"b", L"b"},
        {L"D:\\a", L"b", L"D:\\a\\b"},
        {L"D:\\a\\", L"b", L"D:\\a\\b"},
        {L"D:/a/", L"b", L"D:/a/b"},
        {L"D:\\a", L"", L"D:\\a\\"},
        {L"D:\\a", L"\\b", L"D:\\a\\\\b"},
        {L"", L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(join_path(c.a, c.b), c.joined) << c.a << L" + " << c.b;
}

TEST(Utf8, RoundTripsAndReplacesMalformedInput)
{
    const std::wstring text = L"C:\\Spiele\\Dr\u00f6vane \u6e38\u620f \U0001F3AE.iso";
    EXPECT_EQ(utf8_to_wide(wide_to_utf8(text)), text);
    EXPECT_EQ(wide_to_utf8(L""), "");
    EXPECT_EQ(utf8_to_wide(""), L"");

    // The literal is split because b would otherwise be read as another hex digit of the escape.
    EXPECT_EQ(utf8_to_wide("a\xff" "b"), L"a\ufffd" L"b");
    // Half of a surrogate pair has no UTF-8 form, so it becomes the three bytes of U+FFFD.
    EXPECT_EQ(wide_to_utf8(std::wstring(1, wchar_t(0xD800)) + L"x"), "\xef\xbf\xbdx");
    // A byte-order mark is an ordinary character here.
    EXPECT_EQ(utf8_to_wide("\xef\xbb\xbfiso"), L"\ufeffiso");
}

TEST(Trim, RemovesBlanksAndQuotesAtBothEndsOnly)
{
    // Spaces, tabs, line ends and quotes go in any mixture; no-break space, byte-order mark and
    // form feed stay.
    struct Case { std::wstring text; std::wstring trimmed; };
    const Case cases[] = {
        {L"  \"C:\\a b.iso\" \t\r\n", L"C:\\a b.iso"},
        {L"\" \t\"", L""},
        {L"", L""},
        {L"a \" b", L"a \" b"},
        {L"\u00a0x\u00a0", L"\u00a0x\u00a0"},
        {L"\ufeffx\f", L"\ufeffx\f"},
        {L"1.2\r\n", L"1.2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trim(c.text), c.trimmed) << c.text;
}

TEST(KeyValues, SplitsLinesAtTheFirstEquals)
{
    // One carriage return before the line feed is dropped, keys keep their blanks, lines without
    // an equals sign are skipped, and a repeated key takes its last value.
    KeyValues values = parse_key_values(
        L"a=b=c\r\n"
        L" iso=x\n"
        L"no equals here\n"
        L"dup=first\n"
        L"twocr=v\r\r\n"
        L"empty=\n"
        L"=novalue\n"
        L"dup=second\n"
        L"last=final");
    const KeyValues expected = {
        {L"a", L"b=c"}, {L" iso", L"x"}, {L"dup", L"second"}, {L"twocr", L"v\r"},
        {L"empty", L""}, {L"", L"novalue"}, {L"last", L"final"},
    };
    EXPECT_EQ(values, expected);
    EXPECT_TRUE(parse_key_values(L"").empty());
    EXPECT_EQ(parse_key_values(L"\ufeffiso=x\n").count(L"\ufeffiso"), 1u);
}

TEST(TextFiles, ReadWholeOrEmpty)
{
    TempFolder temp;
    std::string big(10000, 'x');
    big += "\xc3\xa9";
    write_file(temp / L"big.txt", big);
    std::wstring text = read_text_file(temp / L"big.txt");
    // The last two bytes decode to one character, so 10,002 bytes give 10,001.
    ASSERT_EQ(text.size(), 10001u);
    EXPECT_EQ(text.back(), L'\u00e9');

    EXPECT_EQ(read_text_file(temp / L"missing.txt"), L"");
    EXPECT_EQ(read_text_file(temp.path()), L"");
    EXPECT_TRUE(read_key_values(temp / L"missing.txt").empty());
}

TEST(AbsolutePath, ExpandsOrKeepsTheInput)
{
    // "C:\" plus n characters is a full path of 3 + n characters.
    std::wstring fits = L"C:\\" + std::wstring(1036, L'a');
    EXPECT_EQ(absolute_path(fits), fits);
    // The result still containing the dots shows that the input came back unexpanded.
    std::wstring relative_long = L"C:\\x\\..\\" + std::wstring(1037, L'a');
    EXPECT_EQ(absolute_path(relative_long), relative_long);  // 1040 characters: kept as given

    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    EXPECT_EQ(absolute_path(L"rel"), join_path(current, L"rel"));
    EXPECT_EQ(absolute_path(L"C:\\a\\..\\b"), L"C:\\b");
}

TEST(Environment, LongOrEmptyValuesCountAsUnset)
{
    const wchar_t* name = L"DROVANE_TEST_VALUE";
    // 4095 characters is the longest value accepted; one more reads as unset, not cut short.
    SetEnvironmentVariableW(name, std::wstring(4095, L'v').c_str());
    EXPECT_EQ(get_env_wide(name).size(), 4095u);
    SetEnvironmentVariableW(name, std::wstring(4096, L'v').c_str());
    EXPECT_EQ(get_env_wide(name), L"");
    SetEnvironmentVariableW(name, L"");
    EXPECT_EQ(get_env_wide(name), L"");
    SetEnvironmentVariableW(name, L"\u00e9t\u00e9");
    EXPECT_EQ(get_env_wide(name), L"\u00e9t\u00e9");
    // A null value deletes the variable, so nothing is left for later tests.
    SetEnvironmentVariableW(name, nullptr);
    EXPECT_EQ(get_env_wide(name), L"");
}
