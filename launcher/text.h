// Small text and path operations shared by the whole launcher.
// Paths and Windows calls are UTF-16; interface text and log lines are UTF-8.
#pragma once

#include <map>
#include <string>

// Key=value file contents, ordered by the keys' code units.
using KeyValues = std::map<std::wstring, std::wstring>;

// a + one backslash + b, unless a is empty or already ends in a separator.
std::wstring join_path(const std::wstring& a, const std::wstring& b);

// Conversions through code page 65001; malformed input becomes U+FFFD.
std::string wide_to_utf8(const std::wstring& text);
std::wstring utf8_to_wide(const std::string& bytes);

// The whole file as it is stored; empty when it cannot be opened.
std::string read_file_bytes(const std::wstring& path);
// The whole file decoded from UTF-8; empty when it cannot be opened.
std::wstring read_text_file(const std::wstring& path);

// Lines at LF (one trailing CR dropped), split at the first '='; later keys win.
KeyValues parse_key_values(const std::wstring& text);
KeyValues read_key_values(const std::wstring& path);

// The full path, or the input unchanged when it cannot be expanded.
std::wstring absolute_path(const std::wstring& path);

// The variable's value; empty when unset, empty, or 4096 characters or longer.
std::wstring get_env_wide(const wchar_t* name);

// Without tabs, line feeds, carriage returns, spaces and double quotes at both ends.
std::wstring trim(const std::wstring& text);
