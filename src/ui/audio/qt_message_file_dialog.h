// `OpenDialog1` on Qt: several mp3 files at once, in the order the dialog returns them.
#pragma once

#include <QPointer>
#include <QWidget>

#include "core/audio/message_file_dialog.h"

namespace darvent {

class QtMessageFileDialog final : public MessageFileDialog {
public:
    void setParent(QWidget* parent) { m_parent = parent; }
    std::vector<std::string> chooseFiles(const std::string& title, const std::string& filterName,
                                         const std::string& pattern) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace darvent
