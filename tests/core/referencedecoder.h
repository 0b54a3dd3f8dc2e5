#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// ImageMagick's convert, and other installed tools, as the reference our decoders are compared
// with: they write the files to decode and decode them to raw pixels.
namespace lumetra {

inline bool haveCommand(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// What a shell command writes to its standard output.
inline std::string commandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, got);
        }
        pclose(pipe);
    }
    return output;
}

// Runs a shell command in a folder, its output discarded; true when it succeeded.
inline bool runIn(const std::filesystem::path& folder, const std::string& command) {
    return std::system(
               ("cd '" + folder.string() + "' && (" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

// Runs `convert arguments 'file'`, which draws an image and writes it to file; gives the exit
// status, 0 on success.
inline int writeWithImageMagick(const std::string& arguments, const std::filesystem::path& file) {
    return std::system(("convert " + arguments + " '" + file.string() + "'").c_str());
}

// ImageMagick's reading of a file as RGBA bytes, top-down, after the given operators.
inline std::string imageMagickPixels(const std::filesystem::path& file,
                                     const std::string& operators = {}) {
    return commandOutput("convert '" + file.string() + "' " + operators +
                         " -depth 8 rgba:- 2>/dev/null");
}

// Pillow, through Debian's Python (python3 on the path may be another one without it).
inline bool havePillow() {
    return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
}

// Runs a Python program with Pillow's Image imported and the file as sys.argv[1]; gives what
// it writes to its standard output.
inline std::string runPillow(const std::string& program, const std::filesystem::path& file) {
    return commandOutput("/usr/bin/python3 -c 'import sys\nfrom PIL import Image\n" + program +
                         "' '" + file.string() + "' 2>/dev/null");
}

// Pillow's reading of a file as RGBA bytes, top-down.
inline std::string pillowPixels(const std::filesystem::path& file) {
    return runPillow("sys.stdout.buffer.write(Image.open(sys.argv[1]).convert(\"RGBA\").tobytes())",
                     file);
}

// A test that is skipped where ImageMagick's convert is not installed.
template <typename Base = testing::Test> class NeedsImageMagick : public Base {
protected:
    void SetUp() override {
        if (!haveCommand("convert")) {
            GTEST_SKIP() << "ImageMagick's convert is not installed";
        }
    }
};

// A test that is skipped where Pillow or ImageMagick's convert is not installed.
template <typename Base = testing::Test> class NeedsPillowAndImageMagick : public Base {
protected:
    void SetUp() override {
        if (!havePillow() || !haveCommand("convert")) {
            GTEST_SKIP() << "Pillow or ImageMagick's convert is not installed";
        }
    }
};

} // namespace lumetra
