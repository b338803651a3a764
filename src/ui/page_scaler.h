// Scales a page built in absolute design geometry: every control placed on it takes its
// design rectangle, size limits and font times one factor, so the page fills the window on
// any screen with its text drawn at the scaled size.
#pragma once

#include <QFont>
#include <QObject>
#include <QRect>
#include <QSize>

#include <vector>

class QStyle;
class QWidget;

namespace darvent {

class PageScaler final : public QObject {
    Q_OBJECT
public:
    // The scaler of a page whose root is resized by the page itself (a scroll area's canvas):
    // the root takes its design size times the factor. With keepRootSize the root's size is
    // left to its parent (a tab page) and designSize gives the area its controls need.
    explicit PageScaler(QWidget* root, bool keepRootSize = false, QSize designSize = QSize());
    ~PageScaler() override;

    double factor() const { return m_factor; }
    // Places every control at its design geometry times factor. The design geometry is
    // taken the first time, so controls added after the page's constructor count too.
    void setFactor(double factor);
    QSize designSize() const;

    // A control moved at run time (the name editor): its new design rectangle.
    void place(QWidget* widget, const QRect& designRect);
    int scaled(int designValue) const;
    QRect scaled(const QRect& designRect) const;
    QPoint toDesign(const QPoint& scaledPoint) const;

    // The scaler of the page widget lies on, or none.
    static PageScaler* of(const QWidget* widget);
    // The same font at factor times its size (points or pixels, whichever it is set in).
    static QFont scaledFont(const QFont& design, double factor);
    // The application's style with its sizes (check box indicators, frames, scroll bars,
    // margins) at factor times theirs; null at factor 1. One per factor in use.
    static QStyle* acquireStyle(double factor);
    static void releaseStyle(QStyle* style);

private:
    struct Entry {
        QWidget* widget;
        QRect geometry;
        QSize minimum;
        QSize maximum;
        QFont font;
        bool ownFont;
        // A page's canvas or a scroll area's content: its place belongs to its parent.
        bool sizeOnly;
        // Placed but never sized (a caption as long as its text): it takes the size its
        // text needs at every scale, since text does not grow quite in step with the factor.
        bool fitsText;
    };

    void record();
    void recordTree(QWidget* widget);
    void apply(const Entry& entry) const;
    void restyle(QStyle* style) const;
    Entry* find(QWidget* widget);

    QWidget* m_root;
    bool m_keepRootSize;
    QSize m_designSize;
    double m_factor = 1.0;
    bool m_recorded = false;
    QFont m_rootFont;
    std::vector<Entry> m_entries;
    // The style the page's controls take at this factor (none at 1: the application's).
    QStyle* m_style = nullptr;
};

} // namespace darvent
