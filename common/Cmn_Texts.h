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
// The entries of Cbo_PageStyle, in the order of StoG_PageStyle.
inline constexpr const char* Cmn_PageStyleEntries[] = {"Google Maps API v2（従来）", "地理院地図・OpenStreetMap（Leaflet）"};

// The progress dialog of the window: its title, the line of each step, the share read.
inline constexpr const char* Cmn_ProgressTitle = "処理中";
inline constexpr const char* Cmn_ProgressGpsLog = "GPSログを読み込んでいます";
inline constexpr const char* Cmn_ProgressExportData = "Mapple Export Dataを読み込んでいます";
inline constexpr const char* Cmn_ProgressMarkerFile = "マーカーファイルを作成しています";
inline constexpr const char* Cmn_ProgressPage = "GoogleMaps表示ファイルを作成しています";
inline constexpr const char* Cmn_ProgressKml = "KMLファイルを作成しています";
inline constexpr const char* Cmn_ProgressGpx = "GPXファイルを作成しています";
inline constexpr const char* Cmn_ProgressShare = "\n入力の %1% を読み込みました";  // %1: whole percent

// The fonts the window asks for, the form's own first.
inline constexpr const char* Cmn_WindowFonts[] = {"ＭＳ ゴシック", "MS Gothic", "IPAGothic", "Noto Sans CJK JP"};

// The names of the steps on the command line's progress bar.
inline constexpr const char* Cmn_StepGpsLog = "GPSログ";
inline constexpr const char* Cmn_StepExportData = "エクスポートデータ";
inline constexpr const char* Cmn_StepMarkerFile = "マーカーファイル";
inline constexpr const char* Cmn_StepPage = "ページ";
inline constexpr const char* Cmn_StepKml = "KML";
inline constexpr const char* Cmn_StepGpx = "GPX";

// The command line's progress bar over a batch: "3/16 ファイル".
inline constexpr const char* Cmn_ProgressFiles = "ファイル";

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

// The window's file chooser: the tooltip of the drop frame and the dialog's caption.
inline constexpr const char* Cmn_TipChooseFile = "クリックまたはドロップでファイルを選択";
inline constexpr const char* Cmn_CaptionChooseFile = "変換するファイルを選択";

// The window's own command line, answered without a display.
inline constexpr const char* Cmn_WindowUsage =
    "使い方: brackenfold [--help | --version]\n"
    "Usage: brackenfold [--help | --version]\n"
    "\n"
    "Opens the Brackenfold window. Choose what to make, set the page options, then drop one file\n"
    "on the ↓Drag&Drop frame, or click it (or press Enter or Space on it, or Ctrl+O anywhere in\n"
    "the window) to choose the file; the outputs are written beside it.\n"
    "\n"
    "  -h, --help     show this help\n"
    "  -V, --version  show the version\n"
    "\n"
    "Neither needs a display. Without a display the window cannot open: the program says so in\n"
    "one line and ends with status 1. brackenfold-cli does the same conversions without a window.\n";
inline constexpr const char* Cmn_MsgNoDisplay =
    "brackenfold: ディスプレイに接続できません (no display to open the window on: "
    "check DISPLAY or WAYLAND_DISPLAY, or use brackenfold-cli)\n";

// The command line's --output-dir, checked before any conversion starts, and the message prefix.
inline constexpr const char* Cmn_MsgOutputDirEmpty = "--output-dir にフォルダが指定されていません (--output-dir needs a folder)";
inline constexpr const char* Cmn_MsgOutputDirMissing = "出力先フォルダが存在しません (--output-dir: no such folder)";
inline constexpr const char* Cmn_MsgOutputDirNotAFolder = "出力先がフォルダではありません (--output-dir: not a folder)";
inline constexpr const char* Cmn_MsgOutputDirNotWritable = "出力先フォルダに書き込めません (--output-dir: not writable)";
inline constexpr const char* Cmn_MsgOutputClash =
    " と同じ名前の出力になります。出力先フォルダでは片方が他方を上書きします (same output names as ";
inline constexpr const char* Cmn_MsgOutputClashEnd = " in --output-dir: one would overwrite the other)";
inline constexpr const char* Cmn_CliPrefix = "brackenfold-cli: ";
// The command line, when its list of written files could not be written to stdout.
inline constexpr const char* Cmn_MsgStdoutWriteError = "標準出力に書き込めません (stdout could not be written)";

// The command line's usage error for --jobs / -j: the option, this, the value given, the reason.
inline constexpr const char* Cmn_MsgJobsNotWhole = " は 0 以上の整数です: ";
inline constexpr const char* Cmn_MsgJobsNotWholeReason = " (a whole number of files at once, 0 for one per core)";
