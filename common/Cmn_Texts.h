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

// Where a failure stands, after its description: " (" file " " line "行目)".
inline constexpr const char* Cmn_LineSuffix = "行目";

// The descriptions of the failure numbers (Cmn_ErrNumber).
inline constexpr const char* Cmn_DescInvalidArgument = "プロシージャの呼び出し、または引数が不正です。";
inline constexpr const char* Cmn_DescOutOfMemory = "メモリが不足しています。";
inline constexpr const char* Cmn_DescIndexOutOfRange = "インデックスが有効範囲にありません。";
inline constexpr const char* Cmn_DescTypeMismatch = "型が一致しません。";
inline constexpr const char* Cmn_DescInternal = "内部エラーです。";
inline constexpr const char* Cmn_DescFileNotFound = "ファイルが見つかりません。";
inline constexpr const char* Cmn_DescDeviceIo = "デバイス I/O エラーです。";
inline constexpr const char* Cmn_DescDiskFull = "ディスクの空き容量が不足しています。";
inline constexpr const char* Cmn_DescPastEndOfFile = "ファイルにこれ以上データがありません。";
inline constexpr const char* Cmn_DescPermissionDenied = "書き込みできません。アクセスが拒否されました。";
inline constexpr const char* Cmn_DescPathFileAccess = "パス名が無効です。";
inline constexpr const char* Cmn_DescPathNotFound = "パスが見つかりません。";
inline constexpr const char* Cmn_DescUnexpected = "予期しないエラーです。";

// The window's title: the name, then the version between these two.
inline constexpr const char* Cmn_WindowTitleStart = "Brackenfold(Ver. ";
inline constexpr const char* Cmn_WindowTitleEnd = ")";

// The progress dialog of the window: its title, the line of each step, the share read.
inline constexpr const char* Cmn_ProgressTitle = "処理中";
inline constexpr const char* Cmn_ProgressGpsLog = "GPSログを読み込んでいます";
inline constexpr const char* Cmn_ProgressExportData = "Mapple Export Dataを読み込んでいます";
inline constexpr const char* Cmn_ProgressMarkerFile = "マーカーファイルを作成しています";
inline constexpr const char* Cmn_ProgressPage = "GoogleMaps表示ファイルを作成しています";
inline constexpr const char* Cmn_ProgressKml = "KMLファイルを作成しています";
inline constexpr const char* Cmn_ProgressShare = "\n入力の %1% を読み込みました";  // %1: whole percent

// The fonts the window asks for, the form's own first.
inline constexpr const char* Cmn_WindowFonts[] = {"ＭＳ ゴシック", "MS Gothic", "IPAGothic", "Noto Sans CJK JP"};

// The names of the steps on the command line's progress bar.
inline constexpr const char* Cmn_StepGpsLog = "GPSログ";
inline constexpr const char* Cmn_StepExportData = "エクスポートデータ";
inline constexpr const char* Cmn_StepMarkerFile = "マーカーファイル";
inline constexpr const char* Cmn_StepPage = "ページ";
inline constexpr const char* Cmn_StepKml = "KML";

// The command line, when its list of written files could not be written to stdout.
inline constexpr const char* Cmn_MsgStdoutWriteError = "標準出力に書き込めません (stdout could not be written)";
