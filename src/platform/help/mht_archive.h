// Decoder of the operator manual's web archive (MIME multipart/related, as browsers save
// "HelpDarvent.mht"): parts with their transfer encoding removed, HTML turned into UTF-8,
// resources found by Content-Location or Content-ID. Bad input gives an invalid archive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace darvent {

struct MhtPart {
    std::string contentType;     // lower case, for example "text/html" or "image/png"
    std::string charset;         // as declared on the part, empty when none
    std::string contentLocation; // as declared, empty when none
    std::string contentId;       // without the angle brackets, empty when none
    std::string data;            // the bytes with base64 / quoted-printable removed

    bool isHtml() const { return contentType == "text/html"; }
};

class MhtArchive {
public:
    MhtArchive() = default;

    // Never throws; anything that is not an archive with an HTML page gives an invalid result.
    static MhtArchive fromBytes(std::string_view bytes);
    static MhtArchive fromFile(const std::string& path);

    // True when a root HTML page was found.
    bool isValid() const { return m_root >= 0; }

    const std::vector<MhtPart>& parts() const { return m_parts; }
    // The page the archive opens with: the part named by the "start" parameter, else the
    // first text/html part. Null when invalid.
    const MhtPart* rootPart() const;
    // UTF-8 text of the root page; empty when invalid.
    std::string rootHtml() const;

    // A part named by a reference as a page uses it: "cid:..." for a Content-ID, otherwise a
    // Content-Location, absolute or relative to baseLocation (the referring page); as a last
    // resort the file name alone decides, ignoring case. The fragment is ignored.
    const MhtPart* resolve(std::string_view reference, std::string_view baseLocation = {}) const;
    const MhtPart* findByContentId(std::string_view contentId) const;
    const MhtPart* findByLocation(std::string_view location) const;

    // UTF-8 text of a text part in its declared charset (Content-Type parameter, else an
    // HTML meta declaration, else UTF-8 when the bytes are valid UTF-8, else windows-1251).
    static std::string textOf(const MhtPart& part);

    // Converts bytes in the named charset to UTF-8; undecodable bytes become U+FFFD.
    // An unknown charset name gives nothing usable, so windows-1251 is assumed instead.
    static std::string toUtf8(std::string_view bytes, const std::string& charset);

private:
    std::vector<MhtPart> m_parts;
    int m_root = -1;
};

} // namespace darvent
