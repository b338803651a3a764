// The help archive decoder on the shipped fixture (a saved-page archive with quoted-printable
// windows-1251 pages and base64 pictures) and on built archives: charsets, root choice,
// references, malformed input.
#include "platform/help/mht_archive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace darvent {
namespace {

// Reads in binary mode, so the bytes compare exactly with decoded parts. A file that cannot be
// opened gives an empty string, not an error.
std::string readData(const std::string& name)
{
    std::ifstream in(std::string(DARVENT_TEST_DATA) + "/help/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Ends with a slash, so a page name appended to it gives the absolute location under which the
// archive stores that page.
const std::string kBase = "file:///C:/SoftDarvent/Help/";

class SampleArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the root
        // part knowing that the archive was decoded.
        archive = MhtArchive::fromFile(std::string(DARVENT_TEST_DATA) + "/help/sample.mht");
        ASSERT_TRUE(archive.isValid());
    }
    MhtArchive archive;
};

TEST_F(SampleArchive, RootIsThePageNamedByStartNotTheFirstPage)
{
    ASSERT_EQ(archive.parts().size(), 4u);
    // The second page stands first in the archive. A decoder that ignored the start parameter and
    // took the first page would therefore give the wrong root.
    EXPECT_EQ(archive.parts()[0].contentLocation, kBase + "second.htm");
    const MhtPart* root = archive.rootPart();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->contentLocation, kBase + "index.htm");
    EXPECT_EQ(root->contentId, "root.page@fixture");
    EXPECT_EQ(root->charset, "windows-1251");
}

TEST_F(SampleArchive, QuotedPrintableWindows1251PageBecomesUtf8)
{
    // Decoding has two stages: a part's data has only the transfer encoding undone and stays in
    // windows-1251, while rootHtml also converts the charset. The checks below look at both.
    const std::string html = archive.rootHtml();
    // The first phrase is split by a soft line break inside a word.
    EXPECT_NE(html.find("Состояние связи: Соединение с KC-5120 установлено."), std::string::npos) << html;
    // Ё, ё and № lie outside the unbroken А to я run of windows-1251, so converting by a fixed
    // offset would lose them.
    EXPECT_NE(html.find("Буквы Ёё и знак № тоже на месте."), std::string::npos);
    EXPECT_NE(html.find("<title>Руководство</title>"), std::string::npos);
    EXPECT_EQ(html.find("=D1"), std::string::npos);
    // The raw part keeps the single-byte text: "С" is 0xD1 in windows-1251.
    EXPECT_NE(archive.rootPart()->data.find("\xD1\xEE\xE5\xE4\xE8\xED\xE5\xED\xE8\xE5"), std::string::npos);
}

TEST_F(SampleArchive, Base64PicturesDecodeToTheirBytes)
{
    // The page's own location is passed as the base, so the bare name becomes an absolute location
    // before it is looked up.
    const MhtPart* byLocation = archive.resolve("lamp.png", kBase + "index.htm");
    ASSERT_NE(byLocation, nullptr);
    EXPECT_EQ(byLocation->contentType, "image/png");
    EXPECT_EQ(byLocation->data, readData("lamp_grey.png"));

    const MhtPart* byId = archive.resolve("cid:lamp.red@fixture");
    ASSERT_NE(byId, nullptr);
    // This picture has no location at all; its content id is the only way to reach it.
    EXPECT_TRUE(byId->contentLocation.empty());
    EXPECT_EQ(byId->data, readData("lamp_red.png"));
    // The PNG signature is checked apart from the file comparison, which would also hold if both
    // sides were empty.
    EXPECT_EQ(byId->data.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(SampleArchive, ReferencesResolveAsPagesUseThem)
{
    struct Case {
        std::string reference;
        std::string base;
        std::string expectedLocation; // "-" for the part without location, "" for none
    };
    // Cases cover a relative name against a base, a differing letter case, a dropped fragment, a
    // collapsed "sub/..", and "%40" read as '@' in an id. A bare "#top" finds no part, even though
    // its base page exists.
    const Case cases[] = {
        {kBase + "lamp.png", "", kBase + "lamp.png"},
        {"lamp.png", kBase + "second.htm", kBase + "lamp.png"},
        {"./lamp.png", kBase + "index.htm", kBase + "lamp.png"},
        {"LAMP.PNG", "", kBase + "lamp.png"},
        {"second.htm#top", kBase + "index.htm", kBase + "second.htm"},
        {"file:///C:/SoftDarvent/Help/sub/../index.htm", "", kBase + "index.htm"},
        {"cid:lamp.red@fixture", "", "-"},
        {"CID:lamp.red%40fixture", "", "-"},
        {"cid:root.page@fixture", "", kBase + "index.htm"},
        {"missing.png", kBase + "index.htm", ""},
        {"cid:nothing@fixture", "", ""},
        {"#top", kBase + "index.htm", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference + " from " + c.base);
        const MhtPart* part = archive.resolve(c.reference, c.base);
        // An empty expectation means a null result. It has to be handled before the "-" case,
        // where a part is found but its location is empty.
        if (c.expectedLocation.empty()) {
            EXPECT_EQ(part, nullptr);
            continue;
        }
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->contentLocation, c.expectedLocation == "-" ? "" : c.expectedLocation);
    }
}

// Builds a message that is itself the page, without multipart. The headers are passed without a
// final line break, because the blank line that ends them is added here.
std::string singlePage(const std::string& headers, const std::string& body)
{
    return "MIME-Version: 1.0\r\n" + headers + "\r\n\r\n" + body;
}

TEST(MhtArchiveCharset, PagesInTheirDeclaredCharsetBecomeUtf8)
{
    // Each case must end in the same "<p>Назад</p>". In the base64 one, "7sHawcQ8" decodes to EE
    // C1 DA C1 C4 and '<', the KOI8-R letters followed by the start of the closing tag.
    struct Case {
        const char* name;
        std::string archive;
    };
    // "Назад" in each encoding: windows-1251 CD E0 E7 E0 E4, KOI8-R EE C1 DA C1 C4.
    const Case cases[] = {
        {"windows-1251 parameter, quoted-printable",
         singlePage("Content-Type: text/html; charset=windows-1251\r\nContent-Transfer-Encoding: quoted-printable",
                    "<p>=CD=E0=E7=E0=E4</p>")},
        {"KOI8-R parameter, base64",
         singlePage("Content-Type: text/html; charset=\"koi8-r\"\r\nContent-Transfer-Encoding: base64",
                    "PHA+7sHawcQ8L3A+")},
        {"charset only in the page's meta element, 8bit",
         singlePage("Content-Type: text/html\r\nContent-Transfer-Encoding: 8bit",
                    "<html><head><META content=\"text/html; charset=windows-1251\" "
                    "http-equiv=Content-Type></head><p>\xCD\xE0\xE7\xE0\xE4</p>")},
        {"meta charset attribute in KOI8-R",
         singlePage("Content-Type: text/html", "<meta charset='KOI8-R'><p>\xEE\xC1\xDA\xC1\xC4</p>")},
        {"UTF-8 parameter",
         singlePage("Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: 8bit", "<p>Назад</p>")},
        {"nothing declared and not UTF-8: the station's code page",
         singlePage("Content-Type: text/html", "<p>\xCD\xE0\xE7\xE0\xE4</p>")},
        {"unknown charset name: the station's code page",
         singlePage("Content-Type: text/html; charset=x-no-such-charset", "<p>\xCD\xE0\xE7\xE0\xE4</p>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MhtArchive archive = MhtArchive::fromBytes(c.archive);
        ASSERT_TRUE(archive.isValid());
        // Searched for as a substring, since the meta cases keep their head or meta element in
        // front. Where no usable charset is declared, the bytes CD E0 E7 E0 E4 only give this word
        // if read as windows-1251.
        EXPECT_NE(archive.rootHtml().find("<p>Назад</p>"), std::string::npos) << archive.rootHtml();
    }
}

TEST(MhtArchiveCharset, UndecodableBytesNeverLeaveInvalidUtf8)
{
    // 0x98 has no character in windows-1251; a UTF-8 page with a broken sequence.
    EXPECT_EQ(MhtArchive::toUtf8("a\x98z", "windows-1251"), "a\xEF\xBF\xBDz");
    // D0 opens a two-byte sequence that 'z' cannot continue. Exactly one U+FFFD (EF BF BD)
    // replaces it, and the 'z' must survive rather than be swallowed with the broken byte.
    EXPECT_EQ(MhtArchive::toUtf8("a\xD0z", "utf-8"), "a\xEF\xBF\xBDz");
    EXPECT_EQ(MhtArchive::toUtf8("\xC0\xE1\xE2", "cp1251"), "Абв");
}

TEST(MhtArchiveRoot, WithoutStartTheFirstHtmlPartIsTheRoot)
{
    // A picture comes before both pages, so the root has to be the first part of type text/html
    // and not simply the first part.
    const std::string archive = "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n"
                                "--b\r\nContent-Type: image/gif\r\nContent-Location: "
                                "a.gif\r\nContent-Transfer-Encoding: base64\r\n\r\nR0lGODlh\r\n"
                                "--b\r\nContent-Type: text/html\r\nContent-Location: first.htm\r\n\r\n<p>one</p>\r\n"
                                "--b\r\nContent-Type: text/html\r\nContent-Location: second.htm\r\n\r\n<p>two</p>\r\n"
                                "--b--\r\n";
    const MhtArchive decoded = MhtArchive::fromBytes(archive);
    ASSERT_TRUE(decoded.isValid());
    EXPECT_EQ(decoded.rootPart()->contentLocation, "first.htm");
    // "R0lGODlh" is base64 for the six bytes "GIF89a". No base is given, so the reference has to
    // match the stored relative location directly.
    EXPECT_EQ(decoded.resolve("a.gif")->data, "GIF89a");
}

TEST(MhtArchiveRoot, StartNamingNoPageFallsBackToTheFirstPage)
{
    // The boundary is unquoted and there is no MIME-Version header; the archive must decode all
    // the same.
    const std::string archive =
        "Content-Type: multipart/related; boundary=b; start=\"<gone@x>\"\r\n\r\n"
        "--b\r\nContent-Type: text/html\r\nContent-ID: <here@x>\r\n\r\n<p>here</p>\r\n--b--\r\n";
    const MhtArchive decoded = MhtArchive::fromBytes(archive);
    ASSERT_TRUE(decoded.isValid());
    // The angle brackets of the header belong to its syntax and are not part of the stored id.
    EXPECT_EQ(decoded.rootPart()->contentId, "here@x");
    EXPECT_NE(decoded.rootHtml().find("<p>here</p>"), std::string::npos);
}

// Wraps one page in the given number of multiparts, each with its own boundary n0, n1 and so on.
// Depth 0 gives the plain page.
std::string nested(int depth)
{
    std::string head;
    std::string tail;
    for (int i = 0; i < depth; ++i) {
        head += "Content-Type: multipart/related; boundary=\"n" + std::to_string(i) + "\"\r\n\r\n--n" +
                std::to_string(i) + "\r\n";
        // The new closing line goes in front of the earlier ones, so the innermost multipart
        // closes first: for depth 2 the tail is --n1-- and then --n0--.
        tail = "\r\n--n" + std::to_string(i) + "--\r\n" + tail;
    }
    return head + "Content-Type: text/html\r\n\r\n<p>deep</p>" + tail;
}

TEST(MhtArchiveMalformed, GivesAnInvalidResult)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The noise case passes its length of 14 explicitly, because it begins with a zero byte and
    // would otherwise become an empty string, the same as the case before it.
    const Case cases[] = {
        {"empty", ""},
        {"binary noise", std::string("\x00\xFF\x13\x37\r\n\r\n\x89PNG\x00\x00", 14)},
        {"plain text message", "Subject: hi\r\nContent-Type: text/plain\r\n\r\nno page here\r\n"},
        {"multipart whose boundary never occurs",
         "Content-Type: multipart/related; boundary=\"zz\"\r\n\r\n<html><p>not a part</p></html>\r\n"},
        {"multipart without boundary parameter",
         "Content-Type: multipart/related\r\n\r\n--\r\nContent-Type: image/png\r\n\r\nxx\r\n"},
        {"pictures only", "Content-Type: multipart/related; boundary=b\r\n\r\n--b\r\nContent-Type: image/png\r\n"
                          "Content-Transfer-Encoding: base64\r\n\r\n!!!not base64!!!\r\n--b--\r\n"},
        {"nesting deeper than any archive", nested(200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MhtArchive archive = MhtArchive::fromBytes(c.bytes);
        // An invalid archive still answers its accessors, with a null root and empty text, so a
        // caller may ask for the page without checking first.
        EXPECT_FALSE(archive.isValid());
        EXPECT_EQ(archive.rootPart(), nullptr);
        EXPECT_EQ(archive.rootHtml(), "");
    }
    // The counterpart to the 200 levels above: nesting as such is accepted, so it is the depth
    // that gets refused. The exact limit lies between the two and is not fixed here.
    EXPECT_TRUE(MhtArchive::fromBytes(nested(5)).isValid());
}

TEST(MhtArchiveMalformed, MissingOrUnreadableFileIsInvalid)
{
    EXPECT_FALSE(MhtArchive::fromFile("/nonexistent/Help/HelpDarvent.mht").isValid());
    // The data directory exists but is no regular file, a different failure from the missing path
    // above.
    EXPECT_FALSE(MhtArchive::fromFile(DARVENT_TEST_DATA).isValid());
}

} // namespace
} // namespace darvent
