/*
 * Turns a MIME web archive into a flat list of decoded parts and answers lookups over it. GMime
 * parses the bytes into a tree, which Collector walks depth first, copying what it needs into
 * MhtPart values so that nothing refers to GMime objects afterwards. One part is then chosen as
 * the root page and kept as an index. A reference found in a page goes through resolve, which
 * tries stricter matches before looser ones. Text stays in its original encoding until textOf or
 * rootHtml is called.
 */
#include "platform/help/mht_archive.h"

// GLib names a struct member "signals", which Qt defines as a macro: GMime comes first.
#include <gmime/gmime.h>
#include <iconv.h>

#include <QString>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/help/iconv_convert.h"

namespace darvent {

namespace {

// Deeper nesting than this is no web archive; stop before it costs stack.
constexpr int kMaxDepth = 32;
// A help file larger than this is not a help file.
constexpr std::streamoff kMaxFileSize = 64 * 1024 * 1024;

void initGMime()
{
    // Both fromBytes and toUtf8 come through here, because toUtf8 is static and may run before any
    // archive has been parsed.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 0x7F would be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string trimmed(std::string_view text)
{
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

std::string withoutAngles(std::string_view id)
{
    // " <a@b> " becomes "a@b"; the brackets go only as a pair, and the size test keeps a lone "<"
    // from counting as both ends.
    std::string text = trimmed(id);
    if (text.size() >= 2 && text.front() == '<' && text.back() == '>')
        text = text.substr(1, text.size() - 2);
    return text;
}

std::string fileNameOf(std::string_view location)
{
    // The cut comes before percent-decoding, so an encoded slash stays part of the name.
    // "images/My%20Logo.PNG" gives "my logo.png"; a location ending in a slash gives an empty
    // name.
    const auto cut = location.find_last_of("/\\");
    std::string_view name = cut == std::string_view::npos ? location : location.substr(cut + 1);
    return lowered(
        QUrl::fromPercentEncoding(QByteArray(name.data(), static_cast<qsizetype>(name.size()))).toStdString());
}

std::string_view withoutFragment(std::string_view reference)
{
    // The result is a view into the caller's text and must not outlive it. "page.htm#top" gives
    // "page.htm", and "#top" gives an empty view, which the lookups treat as no match.
    const auto hash = reference.find('#');
    return hash == std::string_view::npos ? reference : reference.substr(0, hash);
}

QByteArray normalizedUrl(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments).toEncoded();
}

// The charset an HTML page declares for itself in a meta element, if any.
std::string metaCharset(std::string_view html)
{
    // Only the first 8192 bytes are searched. Lowering them makes the search ignore case and also
    // yields a lower-case charset name.
    const std::string head = lowered(html.substr(0, std::min<std::size_t>(html.size(), 8192)));
    std::size_t from = 0;
    while (true) {
        const auto meta = head.find("<meta", from);
        if (meta == std::string::npos)
            return {};
        const auto end = head.find('>', meta);
        const std::string tag = head.substr(meta, end == std::string::npos ? std::string::npos : end - meta);
        const auto key = tag.find("charset");
        if (key != std::string::npos) {
            // Skips the 7 letters of "charset", then spaces, equals signs and quotes. Both
            // charset="utf-8" and content="text/html; charset=utf-8" therefore lead to "utf-8",
            // which ends at the closing quote.
            std::size_t i = key + 7;
            while (i < tag.size() && (std::isspace(static_cast<unsigned char>(tag[i])) || tag[i] == '=' ||
                                      tag[i] == '"' || tag[i] == '\''))
                ++i;
            std::size_t j = i;
            while (j < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[j])) || tag[j] == '-' ||
                                      tag[j] == '_' || tag[j] == '.' || tag[j] == ':'))
                ++j;
            // An empty value does not end the search; a later meta element may still name a
            // charset.
            if (j > i)
                return tag.substr(i, j - i);
        }
        if (end == std::string::npos)
            return {};
        // The end lies past the "<meta" just found, so each round moves forward and the loop
        // terminates.
        from = end;
    }
}

bool isUtf8Name(const std::string& charset) { return charset == "utf-8" || charset == "utf8"; }

std::string validUtf8(std::string_view bytes)
{
    // GLib returns a newly allocated string, so it is copied and then released with g_free. The
    // explicit length means the view need not end in a zero byte.
    gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

// Converts through iconv, replacing every byte iconv cannot take with U+FFFD.
std::string convertWith(iconv_t cd, std::string_view bytes)
{
    // The handler covers one byte each time and never returns 0, so the conversion cannot give up;
    // two bad bytes in a row can give two replacement characters.
    const auto out = convertWithIconv(cd, bytes, [](std::string_view, std::string& converted, bool) -> std::size_t {
        converted.append("\xEF\xBF\xBD");
        return 1;
    });
    // A converter may still pass through bytes it did not understand; never hand those on.
    return validUtf8(out.value_or(std::string()));
}

std::string bytesOf(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content)
        return {};
    GMimeStream* sink = g_mime_stream_mem_new();
    std::string data;
    // Writing through the wrapper is what removes base64 or quoted-printable. If it fails, the
    // data stays empty but the part is still listed by collect.
    if (g_mime_data_wrapper_write_to_stream(content, sink) >= 0) {
        // The byte array belongs to the sink, so its contents are copied before the sink is
        // released.
        GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(sink));
        if (array && array->len > 0)
            data.assign(reinterpret_cast<const char*>(array->data), array->len);
    }
    g_object_unref(sink);
    return data;
}

// Gathers leaf parts in document order, along with the start identifier of the first
// multipart/related container met.
struct Collector {
    std::vector<MhtPart> parts;
    std::string start;
    bool sawRelated = false;

    void collect(GMimeObject* object, int depth)
    {
        // The outermost object has depth 0, so objects at depth 32 are still taken and deeper ones
        // are dropped with everything inside them.
        if (!object || depth > kMaxDepth)
            return;
        GMimeContentType* type = g_mime_object_get_content_type(object);
        if (GMIME_IS_MULTIPART(object)) {
            // The first related container decides alone, even when it has no start parameter; a
            // nested one cannot replace its choice.
            if (!sawRelated && type && g_mime_content_type_is_type(type, "multipart", "related")) {
                sawRelated = true;
                if (const char* startId = g_mime_content_type_get_parameter(type, "start"))
                    start = withoutAngles(startId);
            }
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            const int count = g_mime_multipart_get_count(multipart);
            for (int i = 0; i < count; ++i)
                collect(g_mime_multipart_get_part(multipart, i), depth + 1);
            return;
        }
        // Leaves that are not ordinary parts, such as an attached message, are skipped.
        if (!GMIME_IS_PART(object))
            return;
        MhtPart part;
        if (type) {
            // This string is allocated for the caller and must be freed, whereas the parameter,
            // location and identifier pointers below are borrowed from the object.
            gchar* mimeType = g_mime_content_type_get_mime_type(type);
            if (mimeType) {
                part.contentType = lowered(mimeType);
                g_free(mimeType);
            }
            if (const char* charset = g_mime_content_type_get_parameter(type, "charset"))
                part.charset = lowered(trimmed(charset));
        }
        if (const char* location = g_mime_part_get_content_location(GMIME_PART(object)))
            part.contentLocation = trimmed(location);
        if (const char* id = g_mime_object_get_content_id(object))
            part.contentId = withoutAngles(id);
        part.data = bytesOf(GMIME_PART(object));
        parts.push_back(std::move(part));
    }
};

} // namespace

MhtArchive MhtArchive::fromBytes(std::string_view bytes)
{
    MhtArchive archive;
    if (bytes.empty())
        return archive;
    initGMime();

    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    g_mime_parser_set_format(parser, GMIME_FORMAT_MESSAGE);
    Collector collector;
    if (GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr)) {
        // The MIME part is borrowed from the message, so only the message is released, and only
        // after collect has copied everything out.
        collector.collect(g_mime_message_get_mime_part(message), 0);
        g_object_unref(message);
    }
    g_object_unref(parser);
    g_object_unref(stream);

    archive.m_parts = std::move(collector.parts);
    const auto& parts = archive.m_parts;
    // A start identifier counts only if it names an HTML part. If it names an image or nothing at
    // all, m_root stays -1 and the first HTML part is taken below.
    if (!collector.start.empty()) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].isHtml() && parts[i].contentId == collector.start) {
                archive.m_root = static_cast<int>(i);
                break;
            }
        }
    }
    if (archive.m_root < 0) {
        const auto html = std::find_if(parts.begin(), parts.end(), [](const MhtPart& p) { return p.isHtml(); });
        if (html != parts.end())
            archive.m_root = static_cast<int>(html - parts.begin());
    }
    // Without an HTML part the archive is invalid, yet parts() still lists what was collected.
    return archive;
}

MhtArchive MhtArchive::fromFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A failed tellg gives -1, so this test catches it together with empty files; exactly 64 MiB
    // is still accepted.
    if (size <= 0 || size > kMaxFileSize)
        return {};
    in.seekg(0, std::ios::beg);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // A short read sets the stream's fail state, so a partly read file is not parsed.
    if (!in.read(bytes.data(), size))
        return {};
    return fromBytes(bytes);
}

// The pointer leads into m_parts and is good only while this archive lives unchanged. Keeping an
// index instead of a pointer lets m_root stay correct when the archive is copied.
const MhtPart* MhtArchive::rootPart() const { return isValid() ? &m_parts[static_cast<std::size_t>(m_root)] : nullptr; }

std::string MhtArchive::rootHtml() const
{
    const MhtPart* root = rootPart();
    return root ? textOf(*root) : std::string();
}

const MhtPart* MhtArchive::findByContentId(std::string_view contentId) const
{
    const std::string id = withoutAngles(contentId);
    // Parts without an identifier store an empty one, so an empty request would otherwise match
    // the first of them.
    if (id.empty())
        return nullptr;
    for (const auto& part : m_parts) {
        if (part.contentId == id)
            return &part;
    }
    return nullptr;
}

const MhtPart* MhtArchive::findByLocation(std::string_view location) const
{
    const std::string wanted = trimmed(withoutFragment(location));
    if (wanted.empty())
        return nullptr;
    // Exact spelling gets a full pass of its own, so an exact match late in the list beats an
    // earlier part that is equal only after normalizing.
    for (const auto& part : m_parts) {
        if (part.contentLocation == wanted)
            return &part;
    }
    const QByteArray normalized = normalizedUrl(QUrl(QString::fromStdString(wanted)));
    for (const auto& part : m_parts) {
        if (!part.contentLocation.empty() &&
            normalizedUrl(QUrl(QString::fromStdString(part.contentLocation))) == normalized)
            return &part;
    }
    return nullptr;
}

const MhtPart* MhtArchive::resolve(std::string_view reference, std::string_view baseLocation) const
{
    const std::string wanted = trimmed(withoutFragment(reference));
    if (wanted.empty())
        return nullptr;
    // A cid reference is settled here, with no fallback to locations or file names. It is
    // percent-decoded first, so "cid:a%40b" finds the part "a@b".
    if (lowered(wanted.substr(0, 4)) == "cid:") {
        const QByteArray encoded = QByteArray::fromStdString(wanted.substr(4));
        return findByContentId(QUrl::fromPercentEncoding(encoded).toStdString());
    }
    if (const MhtPart* part = findByLocation(wanted))
        return part;
    if (!baseLocation.empty()) {
        const QUrl base(QString::fromStdString(std::string(baseLocation)));
        const QUrl resolved = base.resolved(QUrl(QString::fromStdString(wanted)));
        if (const MhtPart* part = findByLocation(resolved.toString().toStdString()))
            return part;
    }
    const std::string name = fileNameOf(wanted);
    if (name.empty())
        return nullptr;
    // Directories are ignored here, so if two parts share a file name the earlier one wins.
    for (const auto& part : m_parts) {
        if (!part.contentLocation.empty() && fileNameOf(part.contentLocation) == name)
            return &part;
    }
    return nullptr;
}

std::string MhtArchive::textOf(const MhtPart& part)
{
    std::string charset = part.charset;
    if (charset.empty() && part.isHtml())
        charset = metaCharset(part.data);
    // Cyrillic text in windows-1251 rarely passes as UTF-8: the bytes CF F0 fail because CF must
    // be followed by a byte from 80 to BF. Plain ASCII passes and is read as UTF-8.
    if (charset.empty())
        charset = g_utf8_validate(part.data.data(), static_cast<gssize>(part.data.size()), nullptr) ? "utf-8"
                                                                                                    : "windows-1251";
    return toUtf8(part.data, charset);
}

std::string MhtArchive::toUtf8(std::string_view bytes, const std::string& charset)
{
    initGMime();
    const std::string name = lowered(trimmed(charset));
    // ASCII is a subset of UTF-8, so these names need no converter; stray bytes are still
    // replaced.
    if (isUtf8Name(name) || name == "us-ascii" || name == "ascii")
        return validUtf8(bytes);
    // iconv reports failure as -1 cast to its descriptor type. An empty name starts out with that
    // value and so goes straight to the windows-1251 attempt.
    iconv_t cd = name.empty() ? reinterpret_cast<iconv_t>(-1) : g_mime_iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        cd = g_mime_iconv_open("UTF-8", "windows-1251");
    // With no converter available at all, ASCII text still survives and invalid bytes are
    // replaced.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return validUtf8(bytes);
    std::string out = convertWith(cd, bytes);
    g_mime_iconv_close(cd);
    return out;
}

} // namespace darvent
