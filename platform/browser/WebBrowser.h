#pragma once
// The embedded HTML browser of the viewer screens, on QtWebEngine. It offers
// what the screens ask of a browser and nothing more: go to a local file,
// print and preview the shown page, the find dialog, and the zoom of the
// document's body. The engine starts on first need, not with the screen.
#include <QElapsedTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class FindDialog;
class QPrinter;
class QWebEngineView;

class WebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget* parent = nullptr);
    ~WebBrowser() override;

    // Starts the engine ahead of the first page so that it shows promptly.
    void prepareEngine();

    // Starts loading the file; the load is not awaited. Raises for a path
    // that is not absolute.
    void navigate(const QString& absolutePath);

    // A page has been asked for: there is a document to print, find in and zoom.
    bool hasDocument() const { return hasDocument_; }
    QWebEngineView* view() const { return view_; }

    // The print dialog, then the shown page to the chosen printer, or, when
    // the dialog chose a PDF file, into that file with its text kept, in the
    // dialog's page size, orientation, margins and page range. Raises while
    // there is no document or while a print is still running; a file that
    // could not be written is reported when the engine has tried.
    void print();
    // The print preview of the shown page; raises like print().
    void printPreview();
    // The find dialog for the shown page, shown and brought to the front.
    // Raises while there is no document.
    void showFindDialog();
    FindDialog* findDialog() const { return findDialog_; }

    // Writes the zoom of the document body's style; `applied` runs once the
    // page has taken it. Without a document nothing is written and `applied`
    // runs at once. A document without a body (or a style on it) is
    // reported when the page answers, and `applied` never runs.
    void setDocumentZoom(double factor, std::function<void()> applied = {});

signals:
    void loadFinished(bool ok);

private:
    QWebEngineView* ensureView();
    void requireDocument(const QString& command) const;
    void requireIdle() const;
    bool printing() const;  // this browser's print runs
    void startPrinting();
    void printEnded();
    void renderForPreview(QPrinter* printer, QWidget* preview);
    void recoverFromDeadRenderer();

    QWebEngineView* view_ = nullptr;
    FindDialog* findDialog_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    // Printers of preview dialogs, kept while the engine may still draw on them.
    std::vector<std::shared_ptr<QPrinter>> previewPrinters_;
    bool hasDocument_ = false;
    QUrl pendingPage_;  // asked for while a print ran
    QElapsedTimer rendererRestarted_;  // when a dead renderer's page was last brought back
};
