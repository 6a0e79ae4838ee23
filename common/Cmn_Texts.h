#pragma once
// Every fixed text the user sees, in one place. Byte for byte as the boxes show them.

inline constexpr const char* Cmn_BoxTitle = "Dunmarrow\u3000発";  // with an ideographic space

inline constexpr const char* Cmn_MsgCompleted = "正常に処理が終了しました";
inline constexpr const char* Cmn_MsgInputMissing = "入力ファイルが存在しない";
inline constexpr const char* Cmn_MsgNoData = "入力データが存在しません";
inline constexpr const char* Cmn_MsgSettingsWriteError = "設定ファイル出力エラー";
inline constexpr const char* Cmn_MsgAlreadyRunning = "既に起動されています。";
inline constexpr const char* Cmn_MsgInvalidInput = "入力ファイルのデータが不正です";

// The two labels of the error report.
inline constexpr const char* Cmn_ErrNumberLabel = "Err番号=";
inline constexpr const char* Cmn_ErrContentLabel = "Err内容=";

// The command line, when its list of written files could not be written to stdout.
inline constexpr const char* Cmn_MsgStdoutWriteError = "標準出力に書き込めません (stdout could not be written)";
