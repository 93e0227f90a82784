/*
 * Keeps the registered editor modes and the instances active in one set of mode tools. The
 * registry maps an ID to a factory; activating an ID has the registry create a new instance and
 * fill in its info and owner, after which the tools store it and call Enter. Deactivation calls
 * Exit and then drops the tools' reference, so a later activation starts with a newly created
 * mode.
 */
#include "EdMode.h"
#include "EditorModeManager.h"
#include "EditorModeRegistry.h"

#include <algorithm>

// ----- FEditorModeInfo -----

FEditorModeInfo::FEditorModeInfo() : ID(NAME_None) {}

FEditorModeInfo::FEditorModeInfo(FEditorModeID InID, FText InName, FSlateIcon InIconBrush, bool bInIsVisible,
	int32 InPriorityOrder)
	: ID(InID), Name(MoveTemp(InName)), IconBrush(MoveTemp(InIconBrush)), bVisible(bInIsVisible), PriorityOrder(InPriorityOrder)
{
}

// ----- FEditorModeRegistry -----

FEditorModeRegistry& FEditorModeRegistry::Get()
{
	static FEditorModeRegistry Registry;
	return Registry;
}

void FEditorModeRegistry::RegisterMode(FEditorModeID ModeID, TSharedRef<IEditorModeFactory> Factory)
{
	check(!ModeID.IsNone());
	for (FEntry& Entry : ModeFactories)
	{
		if (Entry.ID == ModeID)
		{
			// Registering a known ID replaces its factory in place; modes already created are not
			// touched.
			Entry.Factory = Factory;
			RegisteredModesChanged.Broadcast();
			return;
		}
	}
	ModeFactories.Add(FEntry{ModeID, Factory});
	RegisteredModesChanged.Broadcast();
}

void FEditorModeRegistry::UnregisterMode(FEditorModeID ModeID)
{
	// Listeners are told only if an entry was really removed.
	if (ModeFactories.RemoveAll([ModeID](const FEntry& Entry) { return Entry.ID == ModeID; }) > 0)
	{
		RegisteredModesChanged.Broadcast();
	}
}

bool FEditorModeRegistry::IsModeRegistered(FEditorModeID ModeID) const
{
	return ModeFactories.ContainsByPredicate([ModeID](const FEntry& Entry) { return Entry.ID == ModeID; });
}

FEditorModeInfo FEditorModeRegistry::GetModeInfo(FEditorModeID ModeID) const
{
	for (const FEntry& Entry : ModeFactories)
	{
		if (Entry.ID == ModeID)
		{
			return Entry.Factory->GetModeInfo();
		}
	}
	// An unknown ID gives a default info, recognizable by its ID of NAME_None.
	return FEditorModeInfo();
}

TArray<FEditorModeInfo> FEditorModeRegistry::GetSortedModeInfo() const
{
	TArray<FEditorModeInfo> Infos;
	for (const FEntry& Entry : ModeFactories)
	{
		Infos.Add(Entry.Factory->GetModeInfo());
	}
	// Lower priority numbers come first, and equal ones are ordered by ID text: B with 1, then A
	// with 2, then C with 2.
	std::stable_sort(Infos.begin(), Infos.end(), [](const FEditorModeInfo& A, const FEditorModeInfo& B) {
		return A.PriorityOrder != B.PriorityOrder ? A.PriorityOrder < B.PriorityOrder
												  : A.ID.ToString().Compare(B.ID.ToString()) < 0;
	});
	return Infos;
}

TSharedPtr<FEdMode> FEditorModeRegistry::CreateMode(FEditorModeID ModeID, FEditorModeTools& Owner)
{
	for (const FEntry& Entry : ModeFactories)
	{
		if (Entry.ID == ModeID)
		{
			TSharedRef<FEdMode> Mode = Entry.Factory->CreateMode();
			// Set after construction, so a mode can rely on its info and owner in Enter but not in
			// its constructor.
			Mode->Info = Entry.Factory->GetModeInfo();
			Mode->Owner = &Owner;
			return Mode;
		}
	}
	return nullptr;
}

// ----- FEdMode -----

FEdMode::FEdMode() = default;
FEdMode::~FEdMode() = default;

// ----- FEditorModeTools -----

FEditorModeTools::~FEditorModeTools()
{
	DeactivateAllModes();
}

void FEditorModeTools::ActivateMode(FEditorModeID InID, bool bToggle)
{
	if (IsModeActive(InID))
	{
		if (bToggle)
		{
			DeactivateMode(InID);
		}
		return;
	}
	TSharedPtr<FEdMode> Mode = FEditorModeRegistry::Get().CreateMode(InID, *this);
	if (!Mode.IsValid())
	{
		return;
	}
	// Added before Enter, so GetActiveMode already finds the mode while it is being entered.
	ActiveModes.Add(Mode.ToSharedRef());
	Mode->Enter();
}

void FEditorModeTools::DeactivateMode(FEditorModeID InID)
{
	const int32 Index = ActiveModes.IndexOfByPredicate([InID](const TSharedRef<FEdMode>& Mode) { return Mode->GetID() == InID; });
	if (Index == INDEX_NONE)
	{
		return;
	}
	// This reference keeps the mode alive until the function returns, even after its removal from
	// the list.
	TSharedRef<FEdMode> Mode = ActiveModes[Index];
	Mode->Exit();
	ActiveModes.RemoveAt(Index);
}

void FEditorModeTools::DeactivateAllModes()
{
	// The most recently activated mode is left first.
	while (ActiveModes.Num() > 0)
	{
		DeactivateMode(ActiveModes.Last()->GetID());
	}
}

FEdMode* FEditorModeTools::GetActiveMode(FEditorModeID InID) const
{
	for (const TSharedRef<FEdMode>& Mode : ActiveModes)
	{
		if (Mode->GetID() == InID)
		{
			return &Mode.Get();
		}
	}
	return nullptr;
}
