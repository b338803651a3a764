// Windows besides the main one: the factor the pages are drawn at, which the station's own
// windows (the journal archive, the block status, the simulator) and Qt's file dialogs take
// too, and the rule that every window the program shows lies within the free area of its
// screen, the window manager's frame included.
#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <vector>

class QApplication;
class QFileDialog;
class QWidget;

namespace darvent {

// The main window's page factor, for the windows that open beside it.
class PageFactor final : public QObject {
    Q_OBJECT
public:
    static PageFactor& instance();
    static double value() { return instance().m_value; }
    static void set(double factor);

signals:
    void changed(double factor);

private:
    PageFactor() = default;
    double m_value = 1.0;
};

// A window of ours laid out by layouts: its font, its own style sheet's sizes and the fixed
// sizes of its controls follow the page factor, and a designSize (the room it is designed
// to open with) is scaled too. Made a child of the window; the window must not be shown yet.
class WindowScaler final : public QObject {
    Q_OBJECT
public:
    explicit WindowScaler(QWidget* window, QSize designSize = QSize());

    // The factor the window is drawn at: the page factor, or less where the window would
    // not fit its screen at that.
    double factor() const { return m_factor; }
    // Takes the page factor now; the screen fit follows at the window's next show, or now
    // when it is shown.
    void follow(double factor);
    // The window's own style sheet at factor 1; set through here so it scales too.
    void setDesignStyleSheet(const QString& sheet);

    static WindowScaler* of(const QWidget* window);
    // Every size in points or pixels of a style sheet times factor (a hairline stays one).
    static QString scaledStyleSheet(const QString& sheet, double factor);

private:
    struct Fixed {
        QPointer<QWidget> widget;
        QSize minimum;
        QSize maximum;
        QSize iconSize; // buttons
    };
    struct OwnFont {
        QPointer<QWidget> widget;
        QFont font;
    };
    void record();
    void apply(double factor);

    QWidget* m_window;
    QSize m_designSize;
    QFont m_designFont;
    QString m_designSheet;
    std::vector<Fixed> m_fixed;
    std::vector<OwnFont> m_fonts;
    bool m_recorded = false;
    bool m_sized = false;
    double m_factor = 1.0;
    double m_pageFactor = 1.0; // the one last followed
};

// Places a window within the free area of its screen (frame included), smaller where it is
// larger and its minimum allows; one never moved is centred on its parent or its screen.
void fitOnScreen(QWidget* window);

// Every window the application shows, as it is shown, is fitted to its screen; the
// station's own windows take the page factor first.
void keepWindowsOnScreen(QApplication& app);

// Qt's file dialog as the station shows it: the page's type size, Russian names for the
// kinds of files and folders, the size, kind and date columns as wide as what they show.
void prepareFileDialog(QFileDialog& dialog);

} // namespace darvent
