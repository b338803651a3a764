// darvent-pictures: the build-time tool that draws the pictures of the station folder's
// image/ directory: the arrows str_up.bmp and str_down.bmp of the block status window.
#include <cstdio>
#include <fstream>
#include <string>

#include "core/state/arrow_picture.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: darvent-pictures OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const struct {
        const char* name;
        darvent::ArrowDirection direction;
    } pictures[] = {{"str_up.bmp", darvent::ArrowDirection::Up}, {"str_down.bmp", darvent::ArrowDirection::Down}};
    for (const auto& picture : pictures) {
        const auto bytes = darvent::arrowPictureBmp(picture.direction);
        const std::string path = dir + "/" + picture.name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "darvent-pictures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
