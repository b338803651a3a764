// The help tab: the operator manual (a web archive) in a text browser with "Назад" and
// "Вперед" moving through the browser's history. Pages and pictures come from the archive.
#pragma once

#include "core/shell/help_locator.h"
#include "platform/help/mht_archive.h"

#include <QTextBrowser>
#include <QWidget>

#include <memory>

class QPushButton;

namespace darvent {

// `WebBrowser1`: a text browser that takes every page, style sheet and picture from the
// loaded archive and never from the file system or the network.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr);

    // Replaces the archive and opens its root page; an invalid archive empties the view.
    void showArchive(std::shared_ptr<const MhtArchive> archive);
    bool hasArchive() const { return m_archive != nullptr; }
    const MhtArchive* archive() const { return m_archive.get(); }
    // The URL the root page of the current archive is shown under.
    QUrl rootUrl() const;

    QVariant loadResource(int type, const QUrl& name) override;

    // Archive locations become URLs of the browser; relative ones live under "mht:///".
    static QUrl urlForLocation(const std::string& location);

    // The manual's body type is kBodyPoints times the page factor times the operator's zoom
    // (Ctrl++, Ctrl+-, Ctrl+wheel; Ctrl+0 back to 1); its headings are sized relative to it.
    static constexpr double kBodyPoints = 10.0;
    static constexpr double kZoomStep = 1.15;
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 4.0;
    void setPageScale(double factor);
    double pageScale() const { return m_pageScale; }
    double zoom() const { return m_zoom; }
    void zoomSteps(int steps);
    void resetZoom();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void applyTextSize();
    void followLink(const QUrl& url);
    std::string archiveReference(const QUrl& url) const;

    std::shared_ptr<const MhtArchive> m_archive;
    double m_pageScale = 1.0;
    double m_zoom = 1.0;
};

class HelpView : public QWidget {
    Q_OBJECT
public:
    // The widget is the tab page itself (objectName `TabSheet5`).
    explicit HelpView(QWidget* parent = nullptr);

    // Loads the archive at path and shows its root page from the top, every time it is
    // called. A file that cannot be read or is no archive leaves the view as it was.
    bool showFile(const QString& path);
    // Shows the first existing candidate of the locator; none leaves the view as it was.
    bool showHelp(const HelpLocator& locator);

    bool hasDocument() const { return m_browser->hasArchive(); }
    // The main window's page factor: the manual's text and the buttons take it.
    void setPageScale(double factor);
    HelpBrowser* browser() const { return m_browser; }

public slots:
    // `Button4` and `Button5`: one step through the history; nothing loaded, nothing happens.
    void goBack();
    void goForward();

private:
    QPushButton* m_back = nullptr;
    QPushButton* m_forward = nullptr;
    HelpBrowser* m_browser = nullptr;
};

} // namespace darvent
