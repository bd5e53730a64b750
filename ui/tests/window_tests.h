// The window test classes, run one after another by window_tests_main.cpp.
#pragma once

int RunWindowTests(int argc, char** argv);
int RunPreviewTests(int argc, char** argv);
int RunLayoutTests(int argc, char** argv);
int RunOutsideWorldTests(int argc, char** argv);
int RunTransformFilterTests(int argc, char** argv);
int RunLanguageTests(int argc, char** argv);
int RunCaptionFitTests(int argc, char** argv);
int RunKeyboardAndSetupTests(int argc, char** argv);
int RunDesktopTests(int argc, char** argv);

// Which language this program was built with: one set of sources runs in
// both, and some expectations differ.
#if defined(LAMELOR_LANG_pt)
inline constexpr bool kPortuguese = true;
#else
inline constexpr bool kPortuguese = false;
#endif
