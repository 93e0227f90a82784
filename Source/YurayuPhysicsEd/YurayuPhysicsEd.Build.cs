using UnrealBuildTool;

public class YurayuPhysicsEd : ModuleRules
{
	public YurayuPhysicsEd(ReadOnlyTargetRules Target) : base(Target)
	{
		PCHUsage = ModuleRules.PCHUsageMode.UseExplicitOrSharedPCHs;

		PublicDependencyModuleNames.AddRange(
			new string[]
			{
				"Core",
				"CoreUObject",
				"Engine",
				"InputCore",
				"AnimGraph",
				"BlueprintGraph",
				"UnrealEd",
				"AnimGraphRuntime",
				"SlateCore",
				"YurayuPhysics",
			}
		);
	}
}
