// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/simulated/DesktopScenario.h"

namespace vesk::test {

// Shared by tests to name the two applications; only the editor appears among the running
// applications.
inline const QString kEditorBundleID = QStringLiteral("com.example.Editor");
inline const QString kChatBundleID = QStringLiteral("com.example.Chat");

// One 1440 × 900 display; the editor runs with one window, the chat
// application is installed but not running.
inline platform::DesktopScenario oneDisplayScenario()
{
    // Built from plain spec values each time, so every caller gets a scenario of its own to
    // change.
    platform::DesktopScenario scenario;
    platform::DisplaySpec display;
    display.displayID = 1;
    // The editor window (100,100 to 900,700) and the chat window (900,200 to 1300,700) both lie
    // inside these bounds.
    display.bounds = QRectF(0, 0, 1440, 900);
    display.name = QStringLiteral("Built-in Display");
    scenario.displays.push_back(display);

    platform::WindowSpec editorWindow;
    editorWindow.title = QStringLiteral("notes.md");
    editorWindow.bounds = QRectF(100, 100, 800, 600);

    platform::BundleSpec editor;
    editor.path = QStringLiteral("/Applications/Editor.app");
    editor.bundleIdentifier = kEditorBundleID;
    editor.name = QStringLiteral("Editor");
    // Both bundles list windows under `launch`; the editor's is the same window the running editor
    // has below.
    editor.launch.windows = {editorWindow};
    scenario.bundles.push_back(editor);

    platform::BundleSpec chat;
    chat.path = QStringLiteral("/Applications/Chat.app");
    chat.bundleIdentifier = kChatBundleID;
    chat.name = QStringLiteral("Chat");
    platform::WindowSpec chatWindow;
    chatWindow.title = QStringLiteral("Chat");
    chatWindow.bounds = QRectF(900, 200, 400, 500);
    chat.launch.windows = {chatWindow};
    scenario.bundles.push_back(chat);

    // Only the editor has an entry here, so the chat bundle has windows under `launch` but no
    // running application.
    platform::ApplicationSpec running;
    running.bundleIdentifier = kEditorBundleID;
    running.name = QStringLiteral("Editor");
    running.bundlePath = editor.path;
    running.windows = {editorWindow};
    scenario.applications.push_back(running);
    return scenario;
}

} // namespace vesk::test
