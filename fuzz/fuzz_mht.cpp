// Feeds arbitrary bytes to the help archive decoder: it must never crash, and whatever it
// accepts must give UTF-8 text and resolvable references without touching bad memory.
#include "platform/help/mht_archive.h"

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// References made only of these characters must find their own part again.
bool plainReference(const std::string& text)
{
    if (text.empty() || g_ascii_strncasecmp(text.c_str(), "cid:", 4) == 0)
        return false;
    for (const char c : text) {
        if (!g_ascii_isalnum(c) && c != '.' && c != '_' && c != '-' && c != '/' && c != '@')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const darvent::MhtArchive archive = darvent::MhtArchive::fromBytes(bytes);
    if (!archive.isValid())
        return 0;
    const std::string html = archive.rootHtml();
    if (!g_utf8_validate(html.data(), static_cast<gssize>(html.size()), nullptr))
        std::abort();
    const auto* root = archive.rootPart();
    for (const auto& part : archive.parts()) {
        if (plainReference(part.contentLocation) &&
            archive.resolve(part.contentLocation, root->contentLocation) == nullptr)
            std::abort();
        if (plainReference(part.contentId) && archive.resolve("cid:" + part.contentId) == nullptr)
            std::abort();
        if (part.contentType.rfind("text/", 0) == 0) {
            const std::string text = darvent::MhtArchive::textOf(part);
            if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
                std::abort();
        }
    }
    return 0;
}
