// The status block as the controller link holds it, seen through the state's StatusSource.
#pragma once

#include "core/link/controller_link.h"
#include "core/state/status_source.h"

namespace darvent {

class LinkStatusSource final : public StatusSource {
public:
    explicit LinkStatusSource(ControllerLink& link) : m_link(link) {}
    const StatusBlock& statusBlock() const override { return m_link.statusBlock(); }
    bool newStatus() const override { return m_link.newStatus(); }
    void setNewStatus() override { m_link.setNewStatus(); }
    void clearNewStatus() override { m_link.clearNewStatus(); }
    void substitute(std::size_t offset, std::uint8_t value) override { m_link.substituteStatusByte(offset, value); }

private:
    ControllerLink& m_link;
};

} // namespace darvent
