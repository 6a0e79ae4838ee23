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
