#include "game_host_support.h"

#include "child_process.h"
#include "temp_folder.h"

#include <regex>
#include <sstream>

std::wstring system_env(const wchar_t* name)
{
    std::wstring value(8192, L'\0');
    DWORD length = GetEnvironmentVariableW(name, &value[0], 8192);
    // Zero covers a missing and an empty variable alike; 8192 or more is the size that would have
    // been needed, so 8191 characters still fit.
    if (length == 0 || length >= 8192)
        return L"(unset)";
    value.resize(length);
    return value;
}

std::wstring stand_in(const std::wstring& name)
{
    return program_beside(L"stand_ins\\" + name);
}

std::vector<std::string> log_messages(const std::wstring& log_file)
{
    static const std::regex time_prefix("\\d\\d:\\d\\d:\\d\\d ");
    std::vector<std::string> messages;
    std::istringstream text(read_file(log_file));
    std::string line;
    while (std::getline(text, line)) {
        bool timed = line.size() >= 9 && std::regex_match(line.substr(0, 9), time_prefix);
        messages.push_back(timed ? line.substr(9) : line);
    }
    return messages;
}
