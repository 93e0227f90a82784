// The editor engine marks the process as running an editor for as long as it lives: run-time code
// that does editor-only work (controls keeping their incoming poses for widgets) asks GIsEditor.
#include "Editor.h"

#include <gtest/gtest.h>

#include <memory>

TEST(EditorEngineTest, GIsEditorHoldsExactlyWhileAnEditorEngineLives)
{
	EXPECT_FALSE(GIsEditor) << "a process without an editor is a game run";
	{
		const std::unique_ptr<UEditorEngine> Editor = std::make_unique<UEditorEngine>();
		EXPECT_TRUE(GIsEditor);
	}
	EXPECT_FALSE(GIsEditor);
}
