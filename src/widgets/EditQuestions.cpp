/*
 * Words the questions that edit forms ask and turns each QuestionDialog answer into a choice. The
 * choices cover unsaved changes (save, drop or keep editing) and rows that another workstation
 * changed or deleted during the edit. All three questions go through the one dialog passed in, and
 * each call sets its text, icon and buttons.
 */
#include "widgets/EditQuestions.h"

#include "widgets/QuestionDialog.h"

EditQuestions::EditQuestions(QuestionDialog& dialog, QString subject, QString owner)
    : m_dialog(dialog)
    , m_subject(std::move(subject))
    , m_owner(std::move(owner))
{
}

EditQuestions::Unsaved EditQuestions::unsavedChanges()
{
    const int answer = m_dialog.ask(QStringLiteral("Změny %1 nejsou zapsané. Zapsat je?").arg(m_owner),
        QuestionDialog::Icon::Question,
        {{QStringLiteral("zapsat"), QuestionDialog::Yes}, {QStringLiteral("zahodit"), QuestionDialog::No},
            {QStringLiteral("zpět k úpravě"), QuestionDialog::Ok}});
    // The default is "zpět k úpravě" (result Ok); Esc or closing answers Cancel, which is neither
    // Yes nor No and so also lands on Back.
    return answer == QuestionDialog::Yes ? Unsaved::Save : answer == QuestionDialog::No ? Unsaved::Drop : Unsaved::Back;
}

bool EditQuestions::mayLeave(const RecordBinder& binder, const std::function<bool()>& save)
{
    if (!binder.hasChanges())
        return true;
    switch (unsavedChanges()) {
    case Unsaved::Save:
        // The save's own result decides, so a save that fails keeps the user on the edit.
        return save();
    case Unsaved::Drop:
        return true;
    case Unsaved::Back:
        break;
    }
    return false;
}

bool EditQuestions::overwriteChange(const QStringList& changedFields)
{
    // Only "přepsat" overwrites; the default "zpět k úpravě" and Esc both return false.
    return m_dialog.ask(QStringLiteral("%1 mezitím změnila jiná stanice.\nZměněná pole: %2\n\nPřepsat její změny, nebo "
                                       "se vrátit k úpravě s jejími hodnotami?")
                            .arg(m_subject, changedFields.join(QStringLiteral(", "))),
               QuestionDialog::Icon::Question,
               {{QStringLiteral("zpět k úpravě"), QuestionDialog::Ok},
                   {QStringLiteral("přepsat"), QuestionDialog::Yes}})
        == QuestionDialog::Yes;
}

EditQuestions::Deleted EditQuestions::deletedMeanwhile()
{
    const int answer = m_dialog.ask(
        QStringLiteral("%1 mezitím smazala jiná stanice.\n\nUložit ji znovu, nebo úpravu zahodit?").arg(m_subject),
        QuestionDialog::Icon::Question,
        {{QStringLiteral("uložit znovu"), QuestionDialog::Ok}, {QStringLiteral("zahodit úpravu"), QuestionDialog::No}});
    // Esc or closing the question goes back to the edit.
    return answer == QuestionDialog::Ok ? Deleted::StoreAnew
        : answer == QuestionDialog::No  ? Deleted::Drop
                                        : Deleted::Back;
}
