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

// The count of lines a log of any receiver had passed over, told after the completion message:
// "読み飛ばした行: 12（測位なし 9、チェックサム不一致 2、途中で切れた行 1）".
inline constexpr const char* Cmn_MsgPassedOver = "読み飛ばした行: ";
inline constexpr const char* Cmn_PassedOpen = "（";
inline constexpr const char* Cmn_PassedSeparator = "、";
inline constexpr const char* Cmn_PassedClose = "）";
inline constexpr const char* Cmn_PassedNoFix = "測位なし";
inline constexpr const char* Cmn_PassedChecksum = "チェックサム不一致";
inline constexpr const char* Cmn_PassedCutShort = "途中で切れた行";
inline constexpr const char* Cmn_PassedBadValue = "値が不正な行";
inline constexpr const char* Cmn_PassedBlank = "空行";
inline constexpr const char* Cmn_PassedSameTime = "同じ時刻の行";
