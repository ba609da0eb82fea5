#pragma once
// Every text the window shows, in one place.

#include "lookup/failure.h"
#include "lookup/lookup_facts.h"
#include "services/recording_downloads.h"
#include "table/declension_table.h"
#include "text/query_word.h"
#include "text/unicode_text.h"
#include "ui/dialogs.h"
#include "ui/player_failure.h"

#include <QString>
#include <QStringList>

namespace velmora::ui::messages {

using ui::DialogKind;

inline const QString window_title = QStringLiteral(
    "ウクライナ語変化表（変化形入力対応・同音異義語対応・発音機能付き）");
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
// An input without one Cyrillic letter: how a learner on a Japanese keyboard gets one.
inline const QString enter_a_ukrainian_word = QStringLiteral(
    "ウクライナ語の単語をキリル文字で入力してください。"
    "キリル文字は、デスクトップのキーボード配列にウクライナ語を追加して切り替えると入力できます。"
    "または、辞書やウェブページの単語をコピーして入力欄に貼り付けてください"
    "（「クリップボード：ON」にすると、コピーした語がそのまま入力欄に入ります）。");
inline QString word_too_long(qsizetype max_chars)
{
    return QStringLiteral("入力された語が長すぎます。ウクライナ語の単語は%1文字までとして扱うため、"
                          "検索しませんでした。調べたい単語だけを入力してください。")
        .arg(max_chars);
}
inline QString searching_lemma(const QString &host) { return QStringLiteral("原型を検索中（%1）…").arg(host); }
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
    case lookup::Dictionary::Lemma:
        return QStringLiteral("「語形辞書」");
    case lookup::Dictionary::Declension:
        return QStringLiteral("「変化表辞書」");
    }
    return {};
}
// What happened, in one sentence naming the dictionary.
inline QString what_failed(const lookup::Failure &failure)
{
    const QString name = dictionary_name(failure.dictionary);
    switch (failure.kind) {
    case lookup::FailureKind::NoConnection:
        return name + QStringLiteral("に接続できませんでした。");
    case lookup::FailureKind::TimedOut:
        return name + QStringLiteral("から時間内に応答がありませんでした。");
    case lookup::FailureKind::ServerError:
        return name + QStringLiteral("がエラーを返しました（ステータス %1）。").arg(failure.status);
    case lookup::FailureKind::Unreadable:
        return name + QStringLiteral("のページを読み取れませんでした。");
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
        return QStringLiteral("辞書サイトが混み合っているか停止している可能性があります。しばらく待ってから、もう一度「"
                              "取得」を押してください。");
    case lookup::FailureKind::Unreadable:
        return QStringLiteral("辞書サイトが一時的に別のページを返した可能性があります。しばらく待ってから、もう一度「取"
                              "得」を押してください。続く場合は、このプログラムの更新をお待ちください。");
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
    return QStringLiteral("表が長すぎるため、最初の%1行だけを表示しています（残り%2行は省略）。")
        .arg(shown)
        .arg(omitted);
}
inline QString more_choices(qsizetype shown, qsizetype total)
{
    return QStringLiteral("候補が多いため、全%1件のうち最初の%2件だけを表示しています。").arg(total).arg(shown);
}
inline QString fetching_register_entry(qsizetype number)
{
    return QStringLiteral("同音異義語 %1 の変化表取得中…").arg(number);
}
inline QString done_register_entry(qsizetype number) { return QStringLiteral("完了（同音異義語 %1）").arg(number); }
inline const QString form_not_found = QStringLiteral("フォームが見つかりません");
inline const QString register_choice_failed = QStringLiteral("同音異義語の取得に失敗しました: ");

// The status line for what the lookup reports.
inline QString status_text(const lookup::Status &status)
{
    using Step = lookup::Status::Step;
    switch (status.step) {
    case Step::None:
        return QString();
    case Step::SearchingLemmas:
        return searching_lemma(status.host);
    case Step::FetchingTable:
        return fetching_table(status.lemma);
    case Step::FetchingRegisterEntry:
        return fetching_register_entry(status.entry + 1);
    case Step::TableShown:
        if (!status.lemma_failure)
            return done_lemma(status.lemma);
        return status.lemmas_guessed ? done_lemma_after_guess(status.lemma, *status.lemma_failure)
                                     : done_lemma_after_fallback(status.lemma, *status.lemma_failure);
    case Step::RegisterEntryShown:
        return done_register_entry(status.entry + 1);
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
// The dialog for an input that holds no word to look up; nothing was sent.
inline DialogText input_problem_dialog(text::InputProblem problem)
{
    switch (problem) {
    case text::InputProblem::NoCyrillic:
        return {DialogKind::Warning, title_input_error, enter_a_ukrainian_word, QString()};
    case text::InputProblem::TooLong:
        return {DialogKind::Warning, title_input_error, word_too_long(text::MAX_QUERY_WORD_CHARS), QString()};
    }
    return {DialogKind::Warning, title_input_error, enter_a_word, QString()};
}
// The dialog for a command that ended without a table.
inline DialogText notice_dialog(const lookup::Notice &notice)
{
    using Kind = lookup::Notice::Kind;
    switch (notice.kind) {
    case Kind::EmptyInput:
        return {DialogKind::Warning, title_input_error, enter_a_word, QString()};
    case Kind::NoTableForLemma:
        return {DialogKind::Information, title_result, no_table_for_lemma(notice.lemma), QString()};
    case Kind::NoTableForEntry:
        return {DialogKind::Information, title_result, table_notice(table::TableNotice::NoTable), QString()};
    case Kind::TableWithoutRows:
        return {DialogKind::Information, title_result, table_notice(table::TableNotice::NoRows), QString()};
    case Kind::FormMissing:
        return {DialogKind::Error, title_error, form_not_found, QString()};
    case Kind::Failed:
        break;
    }
    const lookup::Failure failure = notice.failure.value_or(lookup::Failure{});
    const QString &prefix = notice.during == lookup::Notice::During::RegisterChoice ? register_choice_failed
                                                                                    : fetch_failed;
    return {DialogKind::Error, title_error, failure_message(prefix, failure), failure.details};
}

inline const QString no_audio = QStringLiteral("この単語の発音データは見つかりませんでした。");
inline const QString audio_failed = QStringLiteral("音声を再生できませんでした: ");
// What happened to a recording, in one sentence.
inline QString what_failed(const services::RecordingFailure &failure)
{
    using Kind = services::RecordingFailure::Kind;
    switch (failure.kind) {
    case Kind::Refused:
        return QStringLiteral(
            "録音のアドレスが暗号化されていないか使えない転送先を指しているため、取得しませんでした。");
    case Kind::NoConnection:
        return QStringLiteral("録音のサーバーに接続できませんでした。");
    case Kind::TimedOut:
        return QStringLiteral("録音のサーバーから時間内に応答がありませんでした。");
    case Kind::ServerError:
        return QStringLiteral("録音のサーバーがエラーを返しました（ステータス %1）。").arg(failure.status);
    case Kind::TooLarge:
        return QStringLiteral("録音が大きすぎます（%1 MiB を超えています）。")
            .arg(services::MAX_RECORDING_BYTES / (1024 * 1024));
    case Kind::NotARecording:
        return QStringLiteral("サーバーの応答は録音ではありませんでした。");
    case Kind::CutOff:
        return QStringLiteral("録音のダウンロードが途中で切れました。");
    case Kind::NotSaved:
        return QStringLiteral(
            "録音を一時フォルダーに保存できませんでした（空き容量の不足か、書き込みできないフォルダーです）。");
    }
    return {};
}
// What the learner can do about it.
inline QString what_to_do(services::RecordingFailure::Kind kind)
{
    using Kind = services::RecordingFailure::Kind;
    switch (kind) {
    case Kind::Refused:
    case Kind::TooLarge:
    case Kind::NotARecording:
        return QStringLiteral("この単語の録音は再生できません。");
    case Kind::NoConnection:
        return QStringLiteral("インターネット接続を確認してから、もう一度「発音」を押してください。");
    case Kind::TimedOut:
    case Kind::ServerError:
    case Kind::CutOff:
        return QStringLiteral("しばらく待ってから、もう一度「発音」を押してください。");
    case Kind::NotSaved:
        return QStringLiteral(
            "ディスクの空き容量と一時フォルダーの書き込み権限を確認してから、もう一度「発音」を押してください。");
    }
    return {};
}
// The dialog of a recording that could not be fetched; the English description in its details.
inline DialogText recording_failure_dialog(const services::RecordingFailure &failure)
{
    return {DialogKind::Error, title_error, audio_failed + what_failed(failure) + what_to_do(failure.kind),
            failure.description};
}
// The dialog of a player that did not play the file.
inline DialogText player_failure_dialog(const PlayerFailure &failure)
{
    QString what;
    switch (failure.kind) {
    case PlayerFailure::Kind::NotStarted:
        what = QStringLiteral("再生のためのプログラム %1 を起動できませんでした。").arg(failure.player);
        break;
    case PlayerFailure::Kind::NoApplication:
        what =
            QStringLiteral(
                "MP3 ファイルを再生できるアプリケーションが見つかりませんでした（%1 が終了コード %2 で終了しました）。")
                .arg(failure.player)
                .arg(failure.exit_code);
        break;
    case PlayerFailure::Kind::Failed:
        what = QStringLiteral("%1 が終了コード %2 で終了しました。").arg(failure.player).arg(failure.exit_code);
        break;
    }
    return {DialogKind::Error, title_error,
            audio_failed + what
                + QStringLiteral("MP3 を再生できるアプリケーションをインストールし、MP3 "
                                 "ファイルの既定のアプリケーションに設定してください。"),
            failure.description};
}

// The status after a double-click copied a cell, or Ctrl+C the selected cells: the first 30
// code points.
inline QString copied(const QString &cell)
{
    return QStringLiteral("コピーしました: ") + text::first_code_points(cell, 30);
}

// The status for a moment after Escape let go of a lookup under way.
inline const QString lookup_cancelled = QStringLiteral("キャンセルしました");

// The view's context-menu items that copy the whole table and the selected cells (Ctrl+C does
// the one or the other), and the status after the whole table was copied.
inline const QString copy_whole_table = QStringLiteral("表全体をコピー");
inline const QString copy_selection = QStringLiteral("コピー");
inline const QString table_copied = QStringLiteral("表全体をコピーしました");

// Under the headword line: which forms of the word the input is, named as the table's
// glosses name them, «「книги」の形: 複数・主格 ／ 単数・生格».
inline QString forms_line(const QString &input, const QStringList &names)
{
    return QStringLiteral("「") + input + QStringLiteral("」の形: ") + names.join(QStringLiteral(" ／ "));
}

// A register button's tooltip when its entry is the one shown.
inline QString shown_entry(const QString &headword_line) { return QStringLiteral("表示中: ") + headword_line; }

// Cards for Anki: the top bar's button, the table's context menu item, the dialogs and the
// status line.
inline const QString anki_button = QStringLiteral("Anki に追加");
inline const QString save_to_file = QStringLiteral("ファイルに保存…");
inline const QString show_in_anki = QStringLiteral("Anki で表示");
inline const QString title_anki = QStringLiteral("Anki に追加");
inline const QString title_anki_file = QStringLiteral("Anki 用のファイルに保存");
inline const QString anki_file_filter = QStringLiteral("テキストファイル (*.txt);;すべてのファイル (*)");
inline const QString anki_default_deck = QStringLiteral("ウクライナ語");
inline const QString anki_choose_deck = QStringLiteral(
    "カードを追加するデッキを選んでください（この実行中はずっとこのデッキに追加します）：");
inline const QString anki_adding = QStringLiteral("Anki に追加中…");
inline const QString anki_saving = QStringLiteral("ファイルに保存中…");
inline QString anki_added(const QString &deck)
{
    return QStringLiteral("Anki に追加しました（デッキ: ") + deck + QStringLiteral("）");
}
inline QString anki_saved(const QString &path)
{
    return QStringLiteral("ファイルに保存しました（") + path + QStringLiteral("）");
}
inline const QString anki_not_added = QStringLiteral("Anki に追加できませんでした");
inline const QString anki_not_saved = QStringLiteral("ファイルに保存できませんでした");
inline const QString anki_cancelled = QStringLiteral("Anki への追加を取り消しました");
inline const QString anki_not_running = QStringLiteral("Anki に接続できませんでした。Anki を起動し、AnkiConnect "
                                                       "アドオン（コード 2055492159）が入っているか確かめてください。");
inline const QString anki_or_save = QStringLiteral("代わりに、Anki で読み込めるファイルに保存することもできます。");
inline const QString anki_duplicate = QStringLiteral("このカードはもう Anki にあります。");
inline const QString anki_api_key = QStringLiteral(
    "AnkiConnect アドオンに API キーが設定されているため、カードを追加できませんでした。このプログラムは API "
    "キーを使いません。"
    "Anki の「ツール」→「アドオン」で AnkiConnect を選び、「設定」で \"apiKey\" の値を null にして保存し、Anki "
    "を再起動してください。");
inline const QString anki_old_addon = QStringLiteral(
    "AnkiConnect アドオンが古く、このプログラムが使う操作に対応していません。Anki の「ツール」→「アドオン」で "
    "AnkiConnect を更新してください。");
inline QString anki_note_type_fields(const QString &note_type, const QStringList &fields)
{
    return QStringLiteral(
               "Anki のノートタイプ「%1」のフィールドが、このプログラムのものと違うため、カードを追加しませんでした。"
               "このプログラムのノートタイプのフィールドは %2 です。Anki でノートタイプの名前を変えると、"
               "次のカードで新しく作られます。")
        .arg(note_type, fields.join(QStringLiteral("・")));
}
inline const QString anki_recording_failed = QStringLiteral("発音データをダウンロードできなかったため、カードを追加しま"
                                                            "せんでした。しばらく待ってから、もう一度押してください。");
// Any other error of Anki's: its own words, cut like other outside text.
inline QString anki_other(const QString &error) { return QStringLiteral("Anki への追加に失敗しました: ") + error; }
inline const QString anki_file_foreign = QStringLiteral(
    "このファイルは、このプログラムのカードのファイルではない（先頭の行が違う）ため、何も追加しませんでした。"
    "新しいファイルか、以前このプログラムで保存したファイルを選んでください。");
inline const QString anki_file_failed = QStringLiteral("ファイルに保存できませんでした。ファイルはそのままです。");
inline const QString anki_file_recording_failed = QStringLiteral(
    "発音データをダウンロードできなかったため、ファイルに何も追加しませんでした。");

// Accessible names and descriptions, for screen readers.
inline const QString status_line_name = QStringLiteral("状態");
inline const QString table_view_name = QStringLiteral("変化表");
inline const QString table_view_description = QStringLiteral(
    "一行が一つの形、列はタブで区切られています。入力した語を含むセルは金色で強調されます。"
    "セルをダブルクリックするとコピーされます。Ctrl+C で選択したセルを、選択がなければ表全体をコピーします。");
inline const QString headword_line_name = QStringLiteral("見出し語");
inline const QString forms_line_name = QStringLiteral("入力した語の形");
inline const QString ruler_name = QStringLiteral("列ルーラー");
inline const QString entry_name = QStringLiteral("単語入力");
inline const QString lemma_picker_name = QStringLiteral("原型の選択");
inline const QString register_picker_name = QStringLiteral("同音異義語の選択");
inline const QString horizontal_scroll_bar_name = QStringLiteral("横スクロールバー");
inline const QString vertical_scroll_bar_name = QStringLiteral("縦スクロールバー");

}  // namespace velmora::ui::messages
