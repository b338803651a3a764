#include "ui/page_scaler.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QScrollArea>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace darvent {

namespace {

// Controls that place their own parts (a combo's list, a spin box's edit, a scroll area's
// bars) or whose children a layout places: the scaler sizes them, never their children.
bool placesOwnChildren(const QWidget* widget)
{
    return widget->layout() != nullptr || qobject_cast<const QAbstractScrollArea*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTabWidget*>(widget) ||
           qobject_cast<const QTabBar*>(widget) || qobject_cast<const QProgressBar*>(widget);
}

// Sizes of the style's parts that go with the text: they scale with the page.
bool scalesWithPage(QStyle::PixelMetric metric)
{
    switch (metric) {
    case QStyle::PM_ButtonMargin:
    case QStyle::PM_DefaultFrameWidth:
    case QStyle::PM_SpinBoxFrameWidth:
    case QStyle::PM_ComboBoxFrameWidth:
    case QStyle::PM_ScrollBarExtent:
    case QStyle::PM_ScrollBarSliderMin:
    case QStyle::PM_SliderThickness:
    case QStyle::PM_SliderControlThickness:
    case QStyle::PM_SliderLength:
    case QStyle::PM_SliderTickmarkOffset:
    case QStyle::PM_IndicatorWidth:
    case QStyle::PM_IndicatorHeight:
    case QStyle::PM_ExclusiveIndicatorWidth:
    case QStyle::PM_ExclusiveIndicatorHeight:
    case QStyle::PM_CheckBoxLabelSpacing:
    case QStyle::PM_RadioButtonLabelSpacing:
    case QStyle::PM_SmallIconSize:
    case QStyle::PM_ButtonIconSize:
    case QStyle::PM_ScrollView_ScrollBarSpacing:
        return true;
    default:
        return false;
    }
}

class ScaledStyle final : public QProxyStyle {
public:
    explicit ScaledStyle(double factor)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), m_factor(factor)
    {
        setObjectName("PageStyle");
    }
    double factor() const { return m_factor; }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const int size = QProxyStyle::pixelMetric(metric, option, widget);
        if (size <= 0 || !scalesWithPage(metric))
            return size;
        return std::max(1, static_cast<int>(std::lround(size * m_factor)));
    }

private:
    double m_factor;
};

struct StyleInUse {
    ScaledStyle* style;
    int users;
};

std::vector<StyleInUse>& stylesInUse()
{
    static std::vector<StyleInUse> styles;
    return styles;
}

int scaleLength(int length, double factor)
{
    if (length >= QWIDGETSIZE_MAX)
        return QWIDGETSIZE_MAX;
    return static_cast<int>(std::lround(length * factor));
}

QSize scaleSize(QSize size, double factor)
{
    return QSize(scaleLength(size.width(), factor), scaleLength(size.height(), factor));
}

} // namespace

PageScaler::PageScaler(QWidget* root, bool keepRootSize, QSize designSize)
    : QObject(root), m_root(root), m_keepRootSize(keepRootSize), m_designSize(designSize)
{
    setObjectName("PageScaler");
}

QSize PageScaler::designSize() const
{
    if (!m_recorded)
        const_cast<PageScaler*>(this)->record();
    return m_designSize;
}

void PageScaler::record()
{
    m_recorded = true;
    m_rootFont = m_root->font();
    if (!m_keepRootSize) {
        if (!m_designSize.isValid())
            m_designSize = m_root->size();
        m_entries.push_back({m_root, QRect(QPoint(), m_root->size()), m_root->minimumSize(), m_root->maximumSize(),
                             QFont(), false, true, false});
    }
    for (QObject* child : m_root->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            recordTree(widget);
    if (!m_designSize.isValid()) {
        QRect used;
        for (const Entry& e : m_entries)
            used |= e.geometry;
        m_designSize = QSize(used.right() + 1, used.bottom() + 1);
    }
}

void PageScaler::recordTree(QWidget* widget)
{
    // A control never resized takes the size showing would give it, its style sheet's font
    // included.
    widget->ensurePolished();
    const bool fitsText = !widget->testAttribute(Qt::WA_Resized);
    if (fitsText)
        widget->adjustSize();
    // A style sheet's font keeps the size it had when it was applied; it is scaled as a font
    // of the control's own.
    const bool ownFont = widget->testAttribute(Qt::WA_SetFont) || !widget->styleSheet().isEmpty();
    m_entries.push_back({widget, widget->geometry(), widget->minimumSize(), widget->maximumSize(),
                         ownFont ? widget->font() : QFont(), ownFont, false, fitsText});
    if (auto* scroll = qobject_cast<QScrollArea*>(widget)) {
        // The area scrolls its content: the content's size is scaled, its place is the area's.
        if (QWidget* content = scroll->widget()) {
            m_entries.push_back({content, QRect(QPoint(), content->size()), content->minimumSize(),
                                 content->maximumSize(), QFont(), false, true, false});
            for (QObject* child : content->children())
                if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
                    recordTree(w);
        }
        return;
    }
    if (placesOwnChildren(widget))
        return;
    for (QObject* child : widget->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            recordTree(w);
}

QStyle* PageScaler::acquireStyle(double factor)
{
    if (factor == 1.0)
        return nullptr;
    auto& styles = stylesInUse();
    for (StyleInUse& use : styles)
        if (use.style->factor() == factor) {
            ++use.users;
            return use.style;
        }
    // The application holds it too, so one still waiting to be deleted goes with the program.
    auto* style = new ScaledStyle(factor);
    style->setParent(QCoreApplication::instance());
    styles.push_back({style, 1});
    return style;
}

void PageScaler::releaseStyle(QStyle* style)
{
    auto& styles = stylesInUse();
    const auto use =
        std::find_if(styles.begin(), styles.end(), [style](const StyleInUse& u) { return u.style == style; });
    if (use == styles.end() || --use->users > 0)
        return;
    // Controls going with the page may still ask it for a size while they are destroyed.
    use->style->deleteLater();
    styles.erase(use);
}

QFont PageScaler::scaledFont(const QFont& design, double factor)
{
    QFont font = design;
    if (design.pointSizeF() > 0)
        font.setPointSizeF(design.pointSizeF() * factor);
    else if (design.pixelSize() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(design.pixelSize() * factor))));
    return font;
}

int PageScaler::scaled(int designValue) const { return scaleLength(designValue, m_factor); }

QRect PageScaler::scaled(const QRect& r) const
{
    // Edges are scaled, not sizes, so neighbours that touch in the design still touch.
    const int left = scaled(r.left());
    const int top = scaled(r.top());
    return QRect(left, top, scaled(r.left() + r.width()) - left, scaled(r.top() + r.height()) - top);
}

QPoint PageScaler::toDesign(const QPoint& p) const
{
    return QPoint(static_cast<int>(std::lround(p.x() / m_factor)), static_cast<int>(std::lround(p.y() / m_factor)));
}

void PageScaler::apply(const Entry& e) const
{
    QWidget* w = e.widget;
    if (e.ownFont)
        w->setFont(scaledFont(e.font, m_factor));
    const QRect target = e.sizeOnly ? QRect(QPoint(), scaleSize(e.geometry.size(), m_factor)) : scaled(e.geometry);
    if (e.minimum == e.maximum) {
        w->setFixedSize(target.size());
    } else {
        w->setMinimumSize(scaleSize(e.minimum, m_factor));
        w->setMaximumSize(scaleSize(e.maximum, m_factor));
    }
    if (e.sizeOnly) {
        w->resize(target.size());
    } else if (e.fitsText) {
        w->move(target.topLeft());
        w->adjustSize();
    } else {
        w->setGeometry(target);
    }
}

void PageScaler::restyle(QStyle* style) const
{
    m_root->setStyle(style);
    for (const Entry& e : m_entries) {
        e.widget->setStyle(style);
        // The parts of a control (a combo's list, an edit's scroll bars) draw with it too.
        if (placesOwnChildren(e.widget))
            for (QWidget* part : e.widget->findChildren<QWidget*>())
                part->setStyle(style);
    }
}

void PageScaler::setFactor(double factor)
{
    if (!m_recorded)
        record();
    if (factor == m_factor)
        return;
    m_factor = factor;
    QStyle* previous = m_style;
    m_style = acquireStyle(factor);
    restyle(m_style);
    releaseStyle(previous);
    // The page's own font first: every control without a font of its own takes it from here.
    m_root->setFont(scaledFont(m_rootFont, factor));
    for (const Entry& e : m_entries)
        apply(e);
}

PageScaler::~PageScaler() { releaseStyle(m_style); }

PageScaler::Entry* PageScaler::find(QWidget* widget)
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [widget](const Entry& e) { return e.widget == widget; });
    return found == m_entries.end() ? nullptr : &*found;
}

void PageScaler::place(QWidget* widget, const QRect& designRect)
{
    Entry* entry = m_recorded ? find(widget) : nullptr;
    if (!entry) {
        widget->setGeometry(scaled(designRect));
        return;
    }
    entry->geometry = designRect;
    apply(*entry);
}

PageScaler* PageScaler::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* scaler = w->findChild<PageScaler*>(QString(), Qt::FindDirectChildrenOnly))
            return scaler;
    return nullptr;
}

} // namespace darvent
