#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TOrbekoDB;

// "Diary time zone": the zone on whose wall clock the diary's events are,
// kept with the database (TDiaryZone), shown and set by an administrator.
// Every workstation, and the iCalendar import and export, read and write
// times in it, whatever zone the machine itself is in.
class TfrmDiaryZone : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDiaryZone(QWidget* parent = nullptr);

    // Shows the zone of database modally; Accepted when a zone was set.
    int Execute(TOrbekoDB& database);

    QLabel* lblZone;
    QComboBox* cmbZone;
    QLabel* lblKept;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void btnOkClick();

private:
    TOrbekoDB* Db_ = nullptr;
};
