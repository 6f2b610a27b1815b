// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The command line on Windows, where the arguments are read wide, so that
// file names outside the ANSI code page come through, "/?" asks a console
// program for help, the console ends the input with Ctrl-Z and Enter, and a
// process runs on the processors of its affinity mask.

#include <windows.h>

#include <shellapi.h>

#include "cmdline.h"

#include <bit>
#include <cstdint>

namespace cmdline {

namespace {

std::string narrow(const wchar_t* wide)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.pop_back(); // the terminating NUL
    return text;
}

std::wstring widen(const std::string& text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size);
    return wide;
}

}

std::vector<std::string> arguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> given;
    for (int i = 1; i < count; ++i)
        given.push_back(narrow(wide[i]));
    LocalFree(static_cast<HLOCAL>(wide));
    return given;
}

bool platform_help(std::string_view argument)
{
    return argument == "/?";
}

unsigned processors()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system))
        return 0;
    return static_cast<unsigned>(std::popcount(static_cast<std::uintptr_t>(process)));
}

bool names_file(const std::string& name)
{
    return GetFileAttributesW(widen(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string_view help_option_line()
{
    return "  -h, --help         show this help (/? too)\n";
}

std::string_view ending_line()
{
    return "To end the dialogue, press Ctrl-Z and then Enter at a prompt, or Ctrl-C.\n";
}

}
