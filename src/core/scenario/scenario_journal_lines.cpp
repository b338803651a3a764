#include "core/scenario/scenario_journal_lines.h"

namespace darvent {

std::string sourceContactText(Source source, int group, const std::string& consoleText)
{
    const std::string g = std::to_string(group);
    switch (source) {
    case Source::DK: return "Источник:" + consoleText + "/контакт " + g;
    case Source::KC: return "Источник:KC5120-05/контакт " + g;
    case Source::MB:
        // The ModBus line carries its origin again from the second input on.
        return group == 1 ? "Источник: ModBus/контакт 1" : "Источник: ModBus/контакт " + g + " от ModBus";
    }
    return {};
}

std::string stepActivatedText(Source source, int group, int step)
{
    const std::string head = "Активация шага " + std::to_string(group) + "_" + std::to_string(step);
    // Groups after the first drop the word "групп" on the paging-console and ModBus lines.
    const std::string body = group == 1 ? " алгоритма оповещения групп" : " алгоритма оповещения";
    switch (source) {
    case Source::DK: return head + body;
    case Source::KC: return head + " алгоритма оповещения групп от KC5120-05";
    case Source::MB: return head + body + " от ModBus";
    }
    return {};
}

} // namespace darvent
