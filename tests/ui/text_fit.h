// Finds captions the operator cannot read whole: a label, button, check box, group title or
// drop-down entry narrower or lower than its text (with the style's margins), a text that
// runs into a neighbour or a control drawn over it, a text cut off by its parent's edge.
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <optional>

#include "ui/elided_label.h"

namespace darvent::test {

// What a widget shows of itself, in its parent's coordinates.
struct Ink {
    QRect text;  // where its text is drawn; empty without text
    QRect whole; // what it covers of its parent: its text for a bare label, else all of it
};

class TextFit {
public:
    // Walks every visible widget under top (the top itself included). Where a row is short
    // of room by design (the status strip), captions may end in "…" instead of clipping.
    void walk(QWidget* top, const QString& context, bool elisionAllowed = false)
    {
        m_context = context;
        m_elisionAllowed = elisionAllowed;
        visit(top);
    }
    const QStringList& problems() const { return m_problems; }
    // The named widgets whose text was measured.
    const QSet<QString>& measured() const { return m_measured; }

private:
    static QString nameOf(const QWidget* w)
    {
        QString name = w->objectName();
        if (name.isEmpty()) {
            name = QString::fromLatin1(w->metaObject()->className());
            if (const QString text = textOf(w); !text.isEmpty())
                name += " «" + text + "»";
        }
        if (const QWidget* p = w->parentWidget(); p && !w->isWindow())
            return nameOf(p) + " / " + name;
        return name;
    }

    static QString textOf(const QWidget* w)
    {
        if (auto* l = qobject_cast<const QLabel*>(w))
            return l->text();
        if (auto* b = qobject_cast<const QAbstractButton*>(w))
            return b->text();
        if (auto* g = qobject_cast<const QGroupBox*>(w))
            return g->title();
        return QString();
    }

    void report(const QWidget* w, const QString& what) { m_problems << m_context + ": " + nameOf(w) + ": " + what; }

    static int metric(const QWidget* w, QStyle::PixelMetric m) { return w->style()->pixelMetric(m, nullptr, w); }

    // Checks the widget's own text against its rectangle; returns its ink.
    Ink measure(QWidget* w)
    {
        const QRect whole = w->geometry();
        const QPoint at = w->pos();
        const QFontMetrics fm = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = label->text();
            const bool bare = !label->autoFillBackground() && label->frameShape() == QFrame::NoFrame;
            if (text.isEmpty() || label->wordWrap() ||
                (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(text)))
                return {QRect(), bare ? QRect() : whole};
            const int m = label->margin();
            const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
            const QSize need = fm.size(0, text);
            if (auto* elided = qobject_cast<ElidedLabel*>(w); elided && elided->shownText() != text) {
                if (!m_elisionAllowed)
                    report(w, QString("text cut to «%1»").arg(elided->shownText()));
            } else if (need.width() > room.width() || need.height() > room.height())
                report(w, QString("text %1×%2 in %3×%4")
                              .arg(need.width())
                              .arg(need.height())
                              .arg(room.width())
                              .arg(room.height()));
            const QRect text_ =
                QStyle::alignedRect(Qt::LeftToRight, label->alignment(), need.boundedTo(room.size()), room)
                    .translated(at);
            return {text_, bare ? text_ : whole};
        }
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* b = static_cast<QAbstractButton*>(w);
            const bool check = qobject_cast<QCheckBox*>(w) != nullptr;
            QStyleOptionButton opt;
            opt.initFrom(w);
            opt.text = b->text();
            opt.iconSize = b->iconSize();
            const QRect indicator = w->style()->subElementRect(
                check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &opt, w);
            if (!w->rect().contains(indicator))
                report(w, QString("indicator %1×%2 cut by %3×%4")
                              .arg(indicator.width())
                              .arg(indicator.height())
                              .arg(w->width())
                              .arg(w->height()));
            QRect ink = indicator.intersected(w->rect());
            QRect textRect;
            if (!b->text().isEmpty()) {
                const QRect room = w->style()->subElementRect(
                    check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, w);
                const QSize need = fm.size(Qt::TextShowMnemonic, b->text());
                if (need.width() > room.width() || need.height() > room.height())
                    report(w, QString("indicator and text need %1×%2, have %3×%4")
                                  .arg(room.left() + need.width())
                                  .arg(need.height())
                                  .arg(w->width())
                                  .arg(room.height()));
                textRect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter,
                                               need.boundedTo(room.size()), room);
                ink |= textRect;
            }
            return {textRect.translated(at), ink.translated(at)};
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text().isEmpty())
                return {QRect(), whole};
            const int frame = metric(w, QStyle::PM_DefaultFrameWidth);
            const int margin = qobject_cast<QPushButton*>(w) ? metric(w, QStyle::PM_ButtonMargin) : 0;
            const QSize text = fm.size(Qt::TextShowMnemonic, b->text());
            const QSize need = text + QSize(2 * (frame + margin), 2 * frame);
            if (need.width() > w->width() || need.height() > w->height())
                report(w, QString("text with the style's margins %1×%2 in %3×%4")
                              .arg(need.width())
                              .arg(need.height())
                              .arg(w->width())
                              .arg(w->height()));
            return {QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, text.boundedTo(w->size()), w->rect())
                        .translated(at),
                    whole};
        }
        if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (g->title().isEmpty())
                return {QRect(), whole};
            QStyleOptionGroupBox opt;
            opt.initFrom(w);
            opt.text = g->title();
            opt.lineWidth = 1;
            opt.midLineWidth = 0;
            opt.textAlignment = g->alignment();
            opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            // The title is drawn from the left of the style's label rectangle, as wide as it runs.
            const QRect label = w->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, w);
            const QRect title(label.topLeft(), QSize(fm.horizontalAdvance(g->title()), label.height()));
            if (!w->rect().contains(title))
                report(w, QString("title %1 in a box of %2×%3").arg(rectText(title)).arg(w->width()).arg(w->height()));
            return {title.translated(at), whole};
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox opt;
            opt.initFrom(w);
            opt.editable = combo->isEditable();
            opt.frame = combo->hasFrame();
            const QRect room = w->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, w);
            // Any entry may be the one shown; the label is drawn a pixel in from each side.
            for (int i = 0; i < combo->count(); ++i) {
                const int need = fm.horizontalAdvance(combo->itemText(i)) + 2;
                if (need > room.width())
                    report(w, QString("entry «%1» %2 px in %3").arg(combo->itemText(i)).arg(need).arg(room.width()));
            }
            return {QRect(), whole};
        }
        return {QRect(), whole};
    }

    void visit(QWidget* w)
    {
        const Ink own = measure(w);
        if (!own.text.isEmpty() && !w->objectName().isEmpty())
            m_measured.insert(w->objectName());
        QList<QWidget*> children;
        for (QObject* o : w->children())
            if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow() && c->isVisibleTo(w))
                children << c;
        // Its own text under its children (a check box over a name).
        if (!own.text.isEmpty()) {
            const QRect text = own.text.translated(-w->pos());
            for (QWidget* c : children)
                if (const Ink ink = inkOf(c); ink.whole.intersects(text))
                    report(w, QString("text covered by %1").arg(nameOf(c)));
        }
        // Texts that run into a neighbour, or out of this widget's area.
        const bool scrolled = qobject_cast<QAbstractScrollArea*>(w->parentWidget()) != nullptr;
        std::vector<Ink> inks;
        for (QWidget* c : children)
            inks.push_back(inkOf(c));
        for (std::size_t i = 0; i < inks.size(); ++i) {
            if (inks[i].text.isEmpty())
                continue;
            if (!scrolled && !w->rect().contains(inks[i].text))
                report(children[qsizetype(i)], QString("text runs out of its parent (%1 of %2×%3)")
                                                   .arg(rectText(inks[i].text))
                                                   .arg(w->width())
                                                   .arg(w->height()));
            for (std::size_t j = 0; j < inks.size(); ++j) {
                if (j == i)
                    continue;
                const QRect other = inks[j].text.isEmpty() ? inks[j].whole : inks[j].text;
                // Two texts are reported once.
                if (!inks[j].text.isEmpty() && j < i)
                    continue;
                if (other.intersects(inks[i].text))
                    report(children[qsizetype(i)],
                           QString("text %1 overlaps %2 %3")
                               .arg(rectText(inks[i].text), nameOf(children[qsizetype(j)]), rectText(other)));
            }
        }
        for (QWidget* c : children)
            visit(c);
    }

    // The ink of a child without reporting its own faults twice.
    Ink inkOf(QWidget* c)
    {
        const QStringList before = m_problems;
        const Ink ink = measure(c);
        m_problems = before;
        return ink;
    }

    static QString rectText(const QRect& r)
    {
        return QString("(%1,%2 %3×%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    QString m_context;
    bool m_elisionAllowed = false;
    QStringList m_problems;
    QSet<QString> m_measured;
};

} // namespace darvent::test
