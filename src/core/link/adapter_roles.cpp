/*
 * Matches listed adapters to the two line roles, and turns the remembered identities into text and
 * back. The assignment works in two passes over one shared set of taken adapters: remembered
 * identities claim theirs first, then the leftovers fill the free roles. Writing and parsing share
 * the two key strings and the escape form, so a written record reads back to the same identities.
 */
#include "core/link/adapter_roles.h"

#include <vector>

namespace darvent {

RoleTable assignRoles(const AdapterList& listed, const RememberedRoles& remembered)
{
    RoleTable table;
    std::vector<bool> taken(listed.size(), false);
    for (const AdapterRole role : kAdapterRoles) {
        const std::string& identity = remembered.of(role);
        // An empty memory must not be compared, or it would match an adapter that has no identity.
        if (identity.empty())
            continue;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            // Skipping taken entries keeps one adapter from serving both roles when both remember
            // the same identity.
            if (!taken[i] && listed[i].identity == identity) {
                taken[i] = true;
                table.of(role) = {i, RoleReason::Remembered};
                break;
            }
        }
    }
    // With adapters A and B listed and B remembered for the controller, A takes ModBus here. A
    // third adapter finds no free role and stays unassigned.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (taken[i])
            continue;
        for (const AdapterRole role : kAdapterRoles) {
            if (!table.of(role).index) {
                table.of(role) = {i, RoleReason::ByOrder};
                taken[i] = true;
                break;
            }
        }
    }
    return table;
}

namespace {

constexpr const char* kControllerKey = "controller=";
constexpr const char* kModbusKey = "modbus=";

bool escaped(unsigned char c) { return c < 0x20 || c == 0x7f || c == '\\'; }

std::string escape(const std::string& identity)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char ch : identity) {
        const auto c = static_cast<unsigned char>(ch);
        if (!escaped(c)) {
            out += ch;
            continue;
        }
        // Always two digits, as unescape expects: a line feed, 0x0a, becomes \x0a.
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 0x0f];
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c != '\\') {
            // A bare control byte is not of this file's making.
            if (escaped(c))
                return std::nullopt;
            out += text[i];
            continue;
        }
        // An escape takes four characters, so its last one, at i + 3, must still lie inside the
        // text.
        if (i + 3 >= text.size() || text[i + 1] != 'x')
            return std::nullopt;
        const int high = hexValue(text[i + 2]);
        const int low = hexValue(text[i + 3]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 3;
    }
    return out;
}

} // namespace

std::string formatRememberedRoles(const RememberedRoles& roles)
{
    std::string text;
    if (!roles.controller.empty())
        text += kControllerKey + escape(roles.controller) + "\n";
    if (!roles.modbus.empty())
        text += kModbusKey + escape(roles.modbus) + "\n";
    return text;
}

RememberedRoles parseRememberedRoles(std::string_view text)
{
    RememberedRoles roles;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without the npos case, end + 1 would wrap to 0 and the loop would never finish.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // A file once opened in an editor that ends its lines the Windows way still reads.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        for (const AdapterRole role : kAdapterRoles) {
            const std::string_view key = role == AdapterRole::Controller ? kControllerKey : kModbusKey;
            if (!line.starts_with(key))
                continue;
            // A later valid line for the same role replaces an earlier one; a broken one leaves it
            // standing.
            if (const std::optional<std::string> identity = unescape(line.substr(key.size())))
                roles.of(role) = *identity;
        }
    }
    return roles;
}

} // namespace darvent
