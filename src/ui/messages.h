#pragma once
// Every text the window shows, in one place.

#include "lookup/failure.h"
#include "lookup/lookup_facts.h"
#include "table/declension_table.h"
#include "text/unicode_text.h"
#include "ui/dialogs.h"

#include <QString>

namespace velmora::ui::messages {

using ui::DialogKind;

inline const QString window_title =
    QStringLiteral("ウクライナ語変化表（変化形入力対応・同音異義語対応・発音機能付き）");
inline const QString word_label = QStringLiteral("単語:");
inline const QString fetch_button = QStringLiteral("取得");
inline const QString clipboard_off = QStringLiteral("クリップボード：OFF");
inline const QString clipboard_on = QStringLiteral("クリップボード：ON");
inline const QString audio_button = QStringLiteral("🔊 発音");
inline const QString audio_available = QStringLiteral("🔊 発音（利用可）");

inline const QString title_input_error = QStringLiteral("入力エラー");
inline const QString title_result = QStringLiteral("検索結果");
inline const QString title_warning = QStringLiteral("警告");
inline const QString title_error = QStringLiteral("エラー");
inline const QString title_app_error = QStringLiteral("アプリエラー");

inline const QString enter_a_word = QStringLiteral("単語を入力してください。");
inline QString searching_lemma(const QString &host)
{
    return QStringLiteral("原型を検索中（%1）…").arg(host);
}
inline QString fetching_table(const QString &lemma)
{
    return QStringLiteral("変化表取得中（原型: ") + lemma + QStringLiteral("）…");
}
inline QString no_table_for_lemma(const QString &lemma)
{
    return QStringLiteral("原型「") + lemma + QStringLiteral("」の変化表が見つかりませんでした。");
}
inline QString done_lemma(const QString &lemma)
{
    return QStringLiteral("完了（原型: ") + lemma + QStringLiteral("）");
}
inline const QString fetch_failed = QStringLiteral("取得に失敗しました: ");

// The two dictionaries, as the learner knows them: one turns a form into its dictionary
// form, the other gives the inflection table.
inline QString dictionary_name(lookup::Dictionary dictionary)
{
    switch (dictionary) {
    case lookup::Dictionary::Lemma: return QStringLiteral("「語形辞書」");
    case lookup::Dictionary::Declension: return QStringLiteral("「変化表辞書」");
    }
    return {};
}
// What happened, in one sentence naming the dictionary.
inline QString what_failed(const lookup::Failure &failure)
{
    const QString name = dictionary_name(failure.dictionary);
    switch (failure.kind) {
    case lookup::FailureKind::NoConnection: return name + QStringLiteral("に接続できませんでした。");
    case lookup::FailureKind::TimedOut: return name + QStringLiteral("から時間内に応答がありませんでした。");
    case lookup::FailureKind::ServerError:
        return name + QStringLiteral("がエラーを返しました（ステータス %1）。").arg(failure.status);
    case lookup::FailureKind::Unreadable: return name + QStringLiteral("のページを読み取れませんでした。");
    }
    return {};
}
// What the learner can do about it.
inline QString what_to_do(lookup::FailureKind kind)
{
    switch (kind) {
    case lookup::FailureKind::NoConnection:
        return QStringLiteral("インターネット接続を確認してから、もう一度「取得」を押してください。");
    case lookup::FailureKind::TimedOut:
    case lookup::FailureKind::ServerError:
        return QStringLiteral("辞書サイトが混み合っているか停止している可能性があります。しばらく待ってから、もう一度「取得」を押してください。");
    case lookup::FailureKind::Unreadable:
        return QStringLiteral("辞書サイトが一時的に別のページを返した可能性があります。しばらく待ってから、もう一度「取得」を押してください。続く場合は、このプログラムの更新をお待ちください。");
    }
    return {};
}
// The message of a failure dialog: the fixed prefix, what happened, what to do. The
// client's own description goes to the dialog's details.
inline QString failure_message(const QString &prefix, const lookup::Failure &failure)
{
    return prefix + what_failed(failure) + what_to_do(failure.kind);
}
// The status line when the lemma search failed and the typed word was tried as the lemma.
inline QString lemma_fallback(const lookup::Failure &failure)
{
    return what_failed(failure) + QStringLiteral("入力した語をそのまま原型として調べました。");
}
inline QString done_lemma_after_fallback(const QString &lemma, const lookup::Failure &failure)
{
    return done_lemma(lemma) + QStringLiteral("　") + lemma_fallback(failure);
}
// The status line when the lemma search failed and this computer's dictionary gave the lemmas.
inline QString lemmas_guessed(const lookup::Failure &failure)
{
    return what_failed(failure) + QStringLiteral("原型はこのコンピューターの辞書で推定しました。");
}
inline QString done_lemma_after_guess(const QString &lemma, const lookup::Failure &failure)
{
    return done_lemma(lemma) + QStringLiteral("　") + lemmas_guessed(failure);
}
inline QString lemma_choices_after_guess(const lookup::Failure &failure)
{
    return QStringLiteral("完了（原型の候補を表示）　") + lemmas_guessed(failure);
}
inline QString table_notice(table::TableNotice notice)
{
    switch (notice) {
    case table::TableNotice::NoTable:
        return QStringLiteral("変化表が見つかりませんでした。");
    case table::TableNotice::NoRows:
        return QStringLiteral("変化表の行が取得できませんでした。");
    }
    return {};
}

inline const QString picker_title = QStringLiteral("同音異義語選択：");
inline QString several_lemmas(qsizetype n)
{
    return QStringLiteral("複数の原型候補が見つかりました（%1個）。選択してください。").arg(n);
}
inline QString rows_omitted(qsizetype shown, qsizetype omitted)
{
    return QStringLiteral("表が長すぎるため、最初の%1行だけを表示しています（残り%2行は省略）。").arg(shown).arg(omitted);
}
inline QString more_choices(qsizetype shown, qsizetype total)
{
    return QStringLiteral("候補が多いため、全%1件のうち最初の%2件だけを表示しています。").arg(total).arg(shown);
}
inline QString fetching_register_entry(qsizetype number)
{
    return QStringLiteral("同音異義語 %1 の変化表取得中…").arg(number);
}
inline QString done_register_entry(qsizetype number)
{
    return QStringLiteral("完了（同音異義語 %1）").arg(number);
}
inline const QString form_not_found = QStringLiteral("フォームが見つかりません");
inline const QString register_choice_failed = QStringLiteral("同音異義語の取得に失敗しました: ");

// The status line for what the lookup reports.
inline QString status_text(const lookup::Status &status)
{
    using Step = lookup::Status::Step;
    switch (status.step) {
    case Step::None: return QString();
    case Step::SearchingLemmas: return searching_lemma(status.host);
    case Step::FetchingTable: return fetching_table(status.lemma);
    case Step::FetchingRegisterEntry: return fetching_register_entry(status.entry + 1);
    case Step::TableShown:
        if (!status.lemma_failure)
            return done_lemma(status.lemma);
        return status.lemmas_guessed ? done_lemma_after_guess(status.lemma, *status.lemma_failure)
                                     : done_lemma_after_fallback(status.lemma, *status.lemma_failure);
    case Step::RegisterEntryShown: return done_register_entry(status.entry + 1);
    case Step::LemmaSearchFailed:
        if (!status.lemma_failure)
            return QString();
        return status.lemmas_guessed ? lemmas_guessed(*status.lemma_failure) : lemma_fallback(*status.lemma_failure);
    case Step::LemmasGuessed:
        return status.lemma_failure ? lemma_choices_after_guess(*status.lemma_failure) : QString();
    }
    return QString();
}

// A dialog: its kind, title, message and details (the English description of a failure).
struct DialogText {
    DialogKind kind = DialogKind::Error;
    QString title;
    QString text;
    QString details;
};
// The dialog for a command that ended without a table.
inline DialogText notice_dialog(const lookup::Notice &notice)
{
    using Kind = lookup::Notice::Kind;
    switch (notice.kind) {
    case Kind::EmptyInput: return {DialogKind::Warning, title_input_error, enter_a_word, QString()};
    case Kind::NoTableForLemma:
        return {DialogKind::Information, title_result, no_table_for_lemma(notice.lemma), QString()};
    case Kind::NoTableForEntry:
        return {DialogKind::Information, title_result, table_notice(table::TableNotice::NoTable), QString()};
    case Kind::TableWithoutRows:
        return {DialogKind::Information, title_result, table_notice(table::TableNotice::NoRows), QString()};
    case Kind::FormMissing: return {DialogKind::Error, title_error, form_not_found, QString()};
    case Kind::Failed: break;
    }
    const lookup::Failure failure = notice.failure.value_or(lookup::Failure{});
    const QString &prefix = notice.during == lookup::Notice::During::RegisterChoice ? register_choice_failed : fetch_failed;
    return {DialogKind::Error, title_error, failure_message(prefix, failure), failure.details};
}

inline const QString no_audio = QStringLiteral("この単語の発音データは見つかりませんでした。");
inline const QString audio_failed = QStringLiteral("音声を再生できませんでした: ");
inline QString player_not_started(const QString &player, const QString &path)
{
    return QStringLiteral("%1 を起動できませんでした (%2)").arg(player, path);
}
// The player ran but could not play the file: usually no application for MP3 files.
inline QString player_failed(const QString &player, int exit_code)
{
    return QStringLiteral("%1 が終了コード %2 で終了しました。MP3 を再生できるアプリケーションを"
                          "インストールし、MP3 ファイルの既定のアプリケーションに設定してください。")
        .arg(player)
        .arg(exit_code);
}

// The status after a double-click copied a cell: its first 30 code points.
inline QString copied(const QString &cell)
{
    return QStringLiteral("コピーしました: ") + text::first_code_points(cell, 30);
}

// The view's context-menu item that copies the whole table (Ctrl+C does the same), and the
// status after it did.
inline const QString copy_whole_table = QStringLiteral("表全体をコピー");
inline const QString table_copied = QStringLiteral("表全体をコピーしました");

// A register button's tooltip when its entry is the one shown.
inline QString shown_entry(const QString &headword_line)
{
    return QStringLiteral("表示中: ") + headword_line;
}

// Accessible names and descriptions, for screen readers.
inline const QString status_line_name = QStringLiteral("状態");
inline const QString table_view_name = QStringLiteral("変化表");
inline const QString table_view_description = QStringLiteral(
    "一行が一つの形、列はタブで区切られています。入力した語を含むセルは金色で強調されます。"
    "セルをダブルクリックするとコピーされます。Ctrl+C で表全体をコピーします。");
inline const QString headword_line_name = QStringLiteral("見出し語");
inline const QString ruler_name = QStringLiteral("列ルーラー");
inline const QString entry_name = QStringLiteral("単語入力");
inline const QString lemma_picker_name = QStringLiteral("原型の選択");
inline const QString register_picker_name = QStringLiteral("同音異義語の選択");
inline const QString horizontal_scroll_bar_name = QStringLiteral("横スクロールバー");
inline const QString vertical_scroll_bar_name = QStringLiteral("縦スクロールバー");

}  // namespace velmora::ui::messages
