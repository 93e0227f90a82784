// The registry of editor modes: every mode the editor can activate, by id, with how it is shown
// (name, icon, toolbar visibility, order) and the factory that makes a new instance of it each
// time it is activated.
#pragma once

#include "CoreMinimal.h"
#include "EditorModes.h"
#include "Textures/SlateIcon.h"

class FEdMode;
class FEditorModeTools;

/** How a mode is shown. */
struct UNREALED_API FEditorModeInfo
{
	FEditorModeInfo();
	FEditorModeInfo(FEditorModeID InID, FText InName = FText(), FSlateIcon InIconBrush = FSlateIcon(),
	                bool bInIsVisible = false, int32 InPriorityOrder = MAX_int32);

	FEditorModeID ID;
	FText ToolbarTooltip;
	/** The name shown in menus and toolbars. */
	FText Name;
	FSlateIcon IconBrush;
	/** Whether the mode appears in the mode toolbars. */
	bool bVisible = false;
	/** Where the mode sorts among the others: lower first. */
	int32 PriorityOrder = MAX_int32;
};

/** Makes the instances of one mode. */
struct UNREALED_API IEditorModeFactory : public TSharedFromThis<IEditorModeFactory>
{
	virtual ~IEditorModeFactory() = default;
	virtual FEditorModeInfo GetModeInfo() const = 0;
	/** A new instance of the mode. */
	virtual TSharedRef<FEdMode> CreateMode() const = 0;
};

/** A factory of a mode info and a callback that makes the mode. */
struct UNREALED_API FEditorModeFactory : IEditorModeFactory
{
	DECLARE_DELEGATE_RetVal(TSharedRef<FEdMode>, FFactoryCallback)

	explicit FEditorModeFactory(const FEditorModeInfo& InModeInfo) : ModeInfo(InModeInfo) {}
	explicit FEditorModeFactory(FEditorModeInfo&& InModeInfo) : ModeInfo(MoveTemp(InModeInfo)) {}

	FEditorModeInfo GetModeInfo() const override { return ModeInfo; }
	TSharedRef<FEdMode> CreateMode() const override { return FactoryCallback.Execute(); }

	FEditorModeInfo ModeInfo;
	FFactoryCallback FactoryCallback;
};

class UNREALED_API FEditorModeRegistry
{
public:
	static FEditorModeRegistry& Get();

	/** Registers (or replaces) the mode with this id. */
	void RegisterMode(FEditorModeID ModeID, TSharedRef<IEditorModeFactory> Factory);

	/** Registers a mode whose instances are made with new ModeType(). */
	template <class ModeType>
	void RegisterMode(FEditorModeID ModeID, FText Name = FText(), FSlateIcon IconBrush = FSlateIcon(), bool bVisible = false,
	                  int32 PriorityOrder = MAX_int32)
	{
		TSharedRef<FEditorModeFactory> Factory =
			MakeShareable(new FEditorModeFactory(FEditorModeInfo(ModeID, Name, IconBrush, bVisible, PriorityOrder)));
		Factory->FactoryCallback = FEditorModeFactory::FFactoryCallback::CreateStatic(&CreateNewMode<ModeType>);
		RegisterMode(ModeID, Factory);
	}

	/** Takes the mode out of the registry; nothing happens when it is not registered. */
	void UnregisterMode(FEditorModeID ModeID);

	bool IsModeRegistered(FEditorModeID ModeID) const;
	/** The info of a registered mode; a default info (id None) otherwise. */
	FEditorModeInfo GetModeInfo(FEditorModeID ModeID) const;
	/** The infos of every registered mode, by priority order, then id. */
	TArray<FEditorModeInfo> GetSortedModeInfo() const;

	/** A new instance of the mode for these mode tools, or null when the id is not registered. */
	TSharedPtr<FEdMode> CreateMode(FEditorModeID ModeID, FEditorModeTools& Owner);

	/** Broadcast after a mode was registered or unregistered. */
	DECLARE_EVENT(FEditorModeRegistry, FRegisteredModesChangedEvent)
	FRegisteredModesChangedEvent& OnRegisteredModesChanged() { return RegisteredModesChanged; }

private:
	template <class ModeType>
	static TSharedRef<FEdMode> CreateNewMode()
	{
		return MakeShareable(new ModeType());
	}

	struct FEntry
	{
		FEditorModeID ID;
		TSharedRef<IEditorModeFactory> Factory;
	};
	TArray<FEntry> ModeFactories;
	FRegisteredModesChangedEvent RegisteredModesChanged;
};
