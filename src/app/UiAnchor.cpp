// Keeps the widget library a real archive while its first windows are being written.
namespace zolt_ui_anchor { int anchor = 0; }
