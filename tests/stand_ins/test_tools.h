// A tools folder for tests whose interpreter is the stand-in pipeline.
#pragma once

#include <string>

// Lays out <tools>\python\python.exe (the stand-in), <tools>\project\tools\build_from_iso.py
// (the scenario marker line, then scenario) and <tools>\VERSION.
void make_test_tools(const std::wstring& tools, const std::string& scenario,
                     const std::string& version = "stand-in 1");

// A scenario file shipped with the stand-in, as text without its marker line.
std::string standin_scenario(const std::wstring& name);

// "<volume serial>-<file index>" in hex: the same for every path and handle of
// one file or folder; empty when the file cannot be opened.
std::string file_identity(const std::wstring& path);
