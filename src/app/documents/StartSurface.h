#pragma once

#include <vector>

#include <QWidget>

class QLabel;
class QFrame;
class QPushButton;
class QVBoxLayout;

namespace zamo {

// One entry of the start surface's recent list.
struct StartRecentFile {
    QString DisplayName;
    QString FilePath;
};

// The welcome screen of the empty document area: name and tagline, the new
// and open buttons, and the recent files (each a button that reopens it;
// the path is cut with an ellipsis and shown whole in the tooltip). The
// list and its heading are hidden while it is empty.
class StartSurface : public QWidget {
    Q_OBJECT
public:
    explicit StartSurface(QWidget* parent = nullptr);

    void setRecentFiles(const std::vector<StartRecentFile>& files);
    QPushButton* newDocumentButton() const { return newDocument_; }
    QPushButton* openButton() const { return open_; }
    QList<QPushButton*> recentFileButtons() const;
    bool isRecentListVisible() const;
    // Re-reads every text from the locale tables.
    void retranslate();

signals:
    void newDocumentRequested();
    void openRequested();
    void recentFileRequested(const QString& path);

private:
    QLabel* title_ = nullptr;
    QLabel* tagline_ = nullptr;
    QPushButton* newDocument_ = nullptr;
    QPushButton* open_ = nullptr;
    QLabel* recentHeading_ = nullptr;
    QFrame* recentBox_ = nullptr;
    QVBoxLayout* recentList_ = nullptr;
};

}  // namespace zamo
