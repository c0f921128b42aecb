#include "admin/frmDiaryZone.h"

#include "storage/DiaryZone.h"
#include "storage/OrbekoDB.h"
#include "ui/ButtonRow.h"
#include "ui/DialogRunner.h"
#include "ui/ExecuteScope.h"
#include "ui/MessageBox.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

TfrmDiaryZone::TfrmDiaryZone(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDiaryZone"));
    setWindowTitle(QStringLiteral("Diary time zone"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lblZone = new QLabel(QStringLiteral("The events' times are on the wall clock of this time &zone:"), this);
    lblZone->setObjectName(QStringLiteral("lblZone"));
    cmbZone = new QComboBox(this);
    cmbZone->setObjectName(QStringLiteral("cmbZone"));
    cmbZone->setEditable(true);
    cmbZone->setInsertPolicy(QComboBox::NoInsert);
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
        cmbZone->addItem(QString::fromLatin1(id));
    lblZone->setBuddy(cmbZone);
    lblKept = new QLabel(this);
    lblKept->setObjectName(QStringLiteral("lblKept"));
    lblKept->setWordWrap(true);

    auto* buttons = new TButtonRow(this);
    btnOk = buttons->Add("btnOk", "&Ok", [this] { btnOkClick(); }, TButtonRole::Default);
    btnCancel = buttons->Add("btnCancel", "&Cancel", [this] { reject(); }, TButtonRole::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblZone);
    layout->addWidget(cmbZone);
    layout->addWidget(lblKept);
    layout->addStretch();
    layout->addWidget(buttons);
    resize(420, 160);
}

int TfrmDiaryZone::Execute(TOrbekoDB& database)
{
    TExecuteScope scope;
    scope.Bind(Db_, &database);
    const QByteArray stored = TDiaryZone::Stored(database);
    const QByteArray system = QTimeZone::systemTimeZoneId();
    if (stored.isEmpty())
        lblKept->setText(QStringLiteral("The database keeps no time zone yet: every workstation reads it in its own "
                                        "zone, this one in %1. Choose the office's zone to keep it.")
                             .arg(QString::fromLatin1(system)));
    else if (!QTimeZone::isTimeZoneIdAvailable(stored))
        lblKept->setText(QStringLiteral("The zone kept, %1, is unknown to this workstation: its time zone data may "
                                        "be too old.")
                             .arg(QString::fromLatin1(stored)));
    else
        lblKept->setText(QStringLiteral("Kept with the database; this workstation is in %1.")
                             .arg(QString::fromLatin1(system)));
    cmbZone->setCurrentText(QString::fromLatin1(stored.isEmpty() ? system : stored));
    return TDialogRunner::Run(*this);
}

void TfrmDiaryZone::btnOkClick()
{
    const QByteArray id = cmbZone->currentText().trimmed().toLatin1();
    try {
        if (id != TDiaryZone::Stored(*Db_))
            TDiaryZone::Set(*Db_, id);
    } catch (const EDiaryZone& unknown) {
        // The dialog stays for another choice.
        TMessageBox::Show(TMessageKind::Error, TMessageButtons::Ok,
                          QStringLiteral("Unable to set the diary's time zone: ") +
                              QString::fromStdString(unknown.what()));
        return;
    } catch (const EOrbekoDB& failure) {
        TMessageBox::Show(TMessageKind::Error, TMessageButtons::Ok, QString::fromStdString(failure.what()));
        return;
    }
    accept();
}
