// darvent-mhtpack: packs the operator manual's HTML pages and pictures into one web
// archive (MIME multipart/related) that the help tab reads. Pages are written as
// windows-1251 quoted-printable, the form saved help files have; pictures as base64.
//
//   darvent-mhtpack <output.mht> <source folder> <root page> [<file> ...]
//
// File names are relative to the source folder and become the parts' Content-Location;
// the root page is packed first and named by the "start" parameter.
#include <gmime/gmime.h>
#include <iconv.h>

#include "platform/help/iconv_convert.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Must not occur inside a part. In quoted-printable "=" is followed only by hex digits or a line
// break, and base64 has no "_", so the "=_" in it keeps it out of both kinds of body.
constexpr const char* kBoundary = "----=_NextPart_DarventHelp_0001";
// Turns a file name into a Content-ID. makePart and the "start" parameter in main both append it,
// and the two must match for a reader to find the root page.
constexpr const char* kIdDomain = "@darvent.help";

// Gives nothing only when the file cannot be opened; an empty file gives an empty string, which is
// not a failure.
std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Takes what follows the last dot, so "fan.map.PNG" gives "png". A name without a dot gives an
// empty string, which mediaTypeOf refuses.
std::string extensionOf(const std::string& name)
{
    const auto dot = name.find_last_of('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    // std::tolower is undefined for negative values other than EOF, which a plain char above 0x7F
    // may be, hence the unsigned char parameter.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// The text flag decides a part's whole treatment: when true, main recodes the bytes and makePart
// adds the charset and uses quoted-printable; when false, the bytes are kept as read and go out as
// base64.
struct MediaType {
    const char* type;
    const char* subtype;
    bool text;
};

std::optional<MediaType> mediaTypeOf(const std::string& name)
{
    const std::string ext = extensionOf(name);
    if (ext == "html" || ext == "htm")
        return MediaType{"text", "html", true};
    if (ext == "css")
        return MediaType{"text", "css", true};
    if (ext == "png")
        return MediaType{"image", "png", false};
    if (ext == "gif")
        return MediaType{"image", "gif", false};
    if (ext == "jpg" || ext == "jpeg")
        return MediaType{"image", "jpeg", false};
    // SVG is text too, but counts as a picture here, so its bytes and any encoding it declares
    // stay as authored.
    if (ext == "svg")
        return MediaType{"image", "svg+xml", false};
    return std::nullopt;
}

// Length of the UTF-8 sequence starting at text[0] and its code point; 0 when invalid.
std::size_t decodeUtf8(const unsigned char* text, std::size_t left, char32_t& codePoint)
{
    const unsigned char lead = text[0];
    // The leading one bits of the first byte give the length. A continuation byte (0x80 to 0xBF)
    // fits no case and gives 0.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || length > left)
        return 0;
    // The mask strips the length bits, and each further byte adds six. For E2 86 92: 0xE2 & 0x0F =
    // 2, then 0x86, then 0x2192.
    codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        // codePoint may already be half built here, so a caller must test the returned length
        // before using it.
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    }
    return length;
}

// UTF-8 sources to windows-1251; characters the code page lacks become HTML character
// references so no text is lost. Fails on input that is not UTF-8.
std::optional<std::string> toWindows1251(const std::string& utf8)
{
    // The target encoding comes first. Failure is reported as -1 cast to iconv_t, not as a null
    // pointer.
    iconv_t cd = iconv_open("WINDOWS-1251", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    const auto out = darvent::convertWithIconv(
        cd, utf8, [](std::string_view rest, std::string& converted, bool cutShort) -> std::size_t {
            char32_t codePoint = 0;
            // Input cut off in mid-character or not decodable yields 0 and adds nothing to the
            // output.
            const std::size_t length =
                cutShort ? 0 : decodeUtf8(reinterpret_cast<const unsigned char*>(rest.data()), rest.size(), codePoint);
            // The reference is decimal: U+2192 becomes "&#8594;".
            if (length != 0)
                converted += "&#" + std::to_string(static_cast<unsigned long>(codePoint)) + ";";
            return length;
        });
    iconv_close(cd);
    return out;
}

// The pages are authored in UTF-8 and say so; the packed copy must name its real charset.
void declareWindows1251(std::string& html)
{
    static const std::string utf8 = "charset=utf-8";
    // Lower-casing works byte by byte and keeps the length, so a position found in this copy is
    // the same position in html.
    std::string lower = html;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Goes from the last match to the first: each replacement makes html 7 bytes longer, which
    // shifts only text already dealt with. A match at 0 must end the loop, because at - 1 would
    // wrap round and start the search from the end again.
    for (auto at = lower.rfind(utf8); at != std::string::npos;
         at = at == 0 ? std::string::npos : lower.rfind(utf8, at - 1))
        html.replace(at, utf8.size(), "charset=windows-1251");
}

// Returns a new reference that the caller must release.
GMimePart* makePart(const std::string& name, const MediaType& media, const std::string& bytes)
{
    GMimePart* part = g_mime_part_new_with_type(media.type, media.subtype);
    if (media.text)
        g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", "windows-1251");
    g_mime_part_set_content_location(part, name.c_str());
    // GMime puts the angle brackets round the ID itself, while "start" in main has to spell them
    // out.
    g_mime_object_set_content_id(GMIME_OBJECT(part), (name + kIdDomain).c_str());
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
    // DEFAULT marks these bytes as not yet encoded. The encoding set on the part below is applied
    // when the message is written.
    GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_mime_part_set_content(part, content);
    // The part holds the wrapper and the wrapper holds the stream, so only the local references
    // are dropped here.
    g_object_unref(content);
    g_object_unref(stream);
    g_mime_part_set_content_encoding(part, media.text ? GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
                                                      : GMIME_CONTENT_ENCODING_BASE64);
    return part;
}

// Returns the exit status, so that callers can report and set it in one statement.
int fail(const std::string& text)
{
    std::fprintf(stderr, "darvent-mhtpack: %s\n", text.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return fail("usage: darvent-mhtpack <output.mht> <source folder> <root page> [<file> ...]");
    const std::string output = argv[1];
    const std::string folder = argv[2];
    std::vector<std::string> names{argv[3]};
    for (int i = 4; i < argc; ++i) {
        // A repeated name would give two parts with the same Content-ID. The comparison is of
        // exact text: "a.png" and "./a.png" count as two files.
        if (std::find(names.begin(), names.end(), argv[i]) == names.end())
            names.emplace_back(argv[i]);
    }

    g_mime_init();
    GMimeMessage* message = g_mime_message_new(FALSE);
    g_mime_message_set_subject(message, "DARVENT 5000: руководство оператора", "utf-8");
    g_mime_object_set_header(GMIME_OBJECT(message), "MIME-Version", "1.0", nullptr);
    GMimeMultipart* related = g_mime_multipart_new_with_subtype("related");
    g_mime_multipart_set_boundary(related, kBoundary);
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(related), "type", "text/html");
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(related), "start",
                                             ("<" + names.front() + kIdDomain + ">").c_str());

    // A failure in the loop breaks out instead of returning, so the GMime objects are still
    // released below. The output file is opened only after every part has been built, so a bad
    // source leaves an existing archive untouched.
    int status = 0;
    for (const auto& name : names) {
        const auto media = mediaTypeOf(name);
        if (!media) {
            status = fail("unknown kind of file: " + name);
            break;
        }
        auto bytes = readFile(folder + "/" + name);
        if (!bytes) {
            status = fail("cannot read " + folder + "/" + name);
            break;
        }
        if (media->text) {
            auto converted = toWindows1251(*bytes);
            if (!converted) {
                status = fail(name + " is not UTF-8 text");
                break;
            }
            bytes = std::move(converted);
            // Works on the recoded text, where the ASCII letters of the declaration have the same
            // bytes as in UTF-8.
            declareWindows1251(*bytes);
        }
        GMimePart* part = makePart(name, *media, *bytes);
        // The multipart takes its own reference, so ours is released straight away.
        g_mime_multipart_add(related, GMIME_OBJECT(part));
        g_object_unref(part);
    }

    if (status == 0) {
        g_mime_message_set_mime_part(message, GMIME_OBJECT(related));
        GMimeFormatOptions* format = g_mime_format_options_new();
        // MIME messages use CRLF line ends, whatever the platform's own are.
        g_mime_format_options_set_newline_format(format, GMIME_NEWLINE_FORMAT_DOS);
        GMimeStream* sink = g_mime_stream_mem_new();
        g_mime_object_write_to_stream(GMIME_OBJECT(message), format, sink);
        // The array still belongs to the sink, so it must be written out before the sink is
        // released.
        GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(sink));
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(reinterpret_cast<const char*>(bytes->data), static_cast<std::streamsize>(bytes->len)))
            status = fail("cannot write " + output);
        g_object_unref(sink);
        g_mime_format_options_free(format);
    }
    g_object_unref(related);
    g_object_unref(message);
    g_mime_shutdown();
    return status;
}
