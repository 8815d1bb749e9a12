#pragma once

#include "playlist/NameFilter.h"

#include <QDialog>

class QLineEdit;
class QListView;
class MatchRows;

// The small dialog that finds an entry by a part of its name: a filter box over the entries it
// matches. Enter, or a double click on a match, chooses the match selected (the first unless the
// arrows moved on); Escape closes it.
class JumpDialog : public QDialog {
    Q_OBJECT

public:
    JumpDialog(const QStringList& names, QWidget* parent);

    QLineEdit* FilterBox() const { return m_filterBox; }
    QListView* MatchList() const { return m_matchList; }

signals:
    void EntryChosen(int entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowMatches(const QString& text);
    void Choose();

    NameFilter m_filter;
    MatchRows* m_rows;
    QLineEdit* m_filterBox;
    QListView* m_matchList;
};
