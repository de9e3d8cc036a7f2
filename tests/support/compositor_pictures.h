// Pictures of a compositor's outputs, for tests that judge what a user
// would see: how much of a picture is the saver's scene (its blue), whether
// it is opaque, whether two pictures differ, and grim's picture of one
// output. Each picture is a file in one temporary folder, kept until the
// test program ends. Header-only.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/commands.h"
#include "support/private_compositor.h"
#include "support/temporary_directory.h"

struct Picture {
    int width = 0, height = 0;
    // The share of pixels whose blue is more than 15 % above their red: the
    // caustics' colour, which a compositor's grey desktop (of any
    // brightness: weston's is light) and black lack.
    double lit = 0;
    // Whether every pixel is opaque, as whatever a compositor composes over
    // its desktop is (a buffer it misreads can leave see-through pixels).
    bool opaque = false;
    std::string path;
};

// The size and lit share of the picture in the file (a still-empty Picture
// when the file holds none).
inline Picture pictureIn(const std::string& path)
{
    Picture picture;
    picture.path = path;
    // Whether the picture is opaque, then the scene's share: blue less red.
    const std::string facts = commandOutput(
        "convert '" + path + "' -format '%[opaque] ' -write info: -channel B -separate +channel \\( '" +
        path + "' -channel R -separate +channel \\) -compose Minus_Src -composite -threshold 15% "
        "-format '%w %h %[fx:mean]' info: 2>/dev/null");
    char opaque[8] = "";
    std::sscanf(facts.c_str(), "%7s %d %d %lf", opaque, &picture.width, &picture.height, &picture.lit);
    picture.opaque = std::strcmp(opaque, "true") == 0 || std::strcmp(opaque, "True") == 0;
    return picture;
}

// A folder for the pictures, kept until the test program ends.
inline const std::string& pictureFolder()
{
    static const std::string folder = makeTemporaryDirectory("morva-wayland-grab");
    return folder;
}

// One output's picture, by grim, kept as a file until the test ends.
inline Picture grab(const PrivateCompositor& compositor, const std::string& output)
{
    static int count = 0;
    const std::string path = pictureFolder() + "/" + output + "-" + std::to_string(count++) + ".png";
    if (!compositor.succeeds("grim -o " + output + " '" + path + "'"))
        return Picture();
    return pictureIn(path);
}

// Whether two pictures differ in more than a few pixels.
inline bool differ(const Picture& a, const Picture& b)
{
    const std::string count =
        commandOutput("compare -metric AE '" + a.path + "' '" + b.path + "' null: 2>&1");
    return std::atof(count.c_str()) > 100;
}

// Whether two pictures of one size are alike but for one frame's motion:
// fewer than 1 % of their pixels differ by more than a tenth.
inline bool nearlyAlike(const Picture& a, const Picture& b)
{
    const std::string count =
        commandOutput("compare -metric AE -fuzz 10% '" + a.path + "' '" + b.path + "' null: 2>&1");
    return a.width == b.width && a.height == b.height && a.width > 0 &&
           std::atof(count.c_str()) < 0.01 * a.width * a.height;
}

