// Running the built `yurayu`, the glTF validator, and posing a glTF model for the bake tests.
#pragma once

#include "Gltf/GltfClip.h"
#include "Gltf/GltfRig.h"
#include "Gltf/GltfSpace.h"
#include "GltfTestModels.h"
#include "Util/OutputFile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace YurayuGltfTest
{
struct FRunResult
{
	int ExitStatus = -1;
	std::string Out;
	std::string Err;
};

inline std::string Quoted(const std::string& Text)
{
	std::string Result = "'";
	for (const char Character : Text)
	{
		Result += Character == '\'' ? std::string("'\\''") : std::string(1, Character);
	}
	return Result + "'";
}

/** Runs the built yurayu with Arguments (each quoted for the shell), capturing both streams. */
inline FRunResult RunYurayu(const std::vector<std::string>& Arguments, const FScratchDirectory& Scratch)
{
	std::string Command = Quoted(YURAYU_BINARY);
	for (const std::string& Argument : Arguments)
	{
		Command += " " + Quoted(Argument);
	}
	const std::string OutFile = Scratch / "stdout.txt";
	const std::string ErrFile = Scratch / "stderr.txt";
	Command += " >" + Quoted(OutFile) + " 2>" + Quoted(ErrFile) + " </dev/null";
	const int Status = std::system(Command.c_str());
	FRunResult Result;
	Result.ExitStatus = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
	Result.Out = Yurayu::ReadWholeFile(OutFile);
	Result.Err = Yurayu::ReadWholeFile(ErrFile);
	std::filesystem::remove(OutFile);
	std::filesystem::remove(ErrFile);
	return Result;
}

/** The installed validator package (scripts/install-validator.sh), or "" when there is none. */
inline std::string FindValidator()
{
	std::string Prefix;
	if (const char* Explicit = std::getenv("YURAYU_NPM_PREFIX"))
	{
		Prefix = Explicit;
	}
	else if (const char* Cache = std::getenv("XDG_CACHE_HOME"))
	{
		Prefix = std::string(Cache) + "/yurayu/npm";
	}
	else if (const char* Home = std::getenv("HOME"))
	{
		Prefix = std::string(Home) + "/.cache/yurayu/npm";
	}
	const std::string Package = Prefix + "/node_modules/gltf-validator";
	if (Prefix.empty() || !std::filesystem::exists(Package + "/package.json") ||
	    std::system("command -v node >/dev/null 2>&1") != 0)
	{
		return "";
	}
	return Package;
}

/** The validator's errors by code, or nothing when the validator is not installed. */
inline std::optional<std::map<std::string, int>> ValidatorErrors(const std::string& File, const FScratchDirectory& Scratch)
{
	const std::string Validator = FindValidator();
	if (Validator.empty())
	{
		return std::nullopt;
	}
	const std::string Report = Scratch / "validator.json";
	const std::string Command = "node " + Quoted(YURAYU_GLTF_VALIDATE_SCRIPT) + " " + Quoted(Validator) + " " +
	                            Quoted(File) + " >" + Quoted(Report);
	if (std::system(Command.c_str()) != 0)
	{
		return std::nullopt;
	}
	const nlohmann::json Json = nlohmann::json::parse(Yurayu::ReadWholeFile(Report));
	std::map<std::string, int> Errors;
	for (const auto& [Code, Count] : Json["errors"].items())
	{
		Errors[Code] = Count.get<int>();
	}
	return Errors;
}

/** World matrices of every node of Model when the nodes hold NodeTrs. */
inline std::vector<glm::dmat4> NodeWorlds(const tinygltf::Model& Model, const std::vector<Yurayu::FGltfTrs>& NodeTrs)
{
	const std::vector<int32> Parents = Yurayu::FindNodeParents(Model, "model");
	std::vector<glm::dmat4> Worlds(Model.nodes.size());
	std::vector<bool> bDone(Model.nodes.size(), false);
	for (size_t Node = 0; Node < Model.nodes.size(); ++Node)
	{
		// Parents first: walk up to the first node already done, then down again.
		std::vector<int32> Path;
		for (int32 Current = int32(Node); Current >= 0 && !bDone[size_t(Current)]; Current = Parents[size_t(Current)])
		{
			Path.push_back(Current);
		}
		for (auto Step = Path.rbegin(); Step != Path.rend(); ++Step)
		{
			const int32 Parent = Parents[size_t(*Step)];
			const glm::dmat4 Local = Yurayu::TrsToMatrix(NodeTrs[size_t(*Step)]);
			Worlds[size_t(*Step)] = Parent >= 0 ? Worlds[size_t(Parent)] * Local : Local;
			bDone[size_t(*Step)] = true;
		}
	}
	return Worlds;
}

/** The nodes' transforms at Time of an animation (their rest transforms where it animates nothing). */
inline std::vector<Yurayu::FGltfTrs> PoseAt(const tinygltf::Model& Model, const Yurayu::FGltfClip& Clip, double Time)
{
	std::vector<Yurayu::FGltfTrs> NodeTrs;
	for (const tinygltf::Node& Node : Model.nodes)
	{
		NodeTrs.push_back(Yurayu::GetNodeTrs(Node));
	}
	Clip.Sample(Time, NodeTrs);
	return NodeTrs;
}

inline glm::dvec3 Position(const glm::dmat4& World)
{
	return glm::dvec3(World[3]);
}

/** Heading about glTF up (+Y) of a direction, in degrees: 0 toward +Z, 90 toward +X. */
inline double HeadingDegrees(const glm::dvec3& Direction)
{
	return std::atan2(Direction.x, Direction.z) * 180.0 / 3.14159265358979323846;
}

/** A - B folded into [-180, 180). */
inline double AngleDifference(double A, double B)
{
	double Difference = std::fmod(A - B + 540.0, 360.0) - 180.0;
	return Difference;
}

/** The shift (in samples, 0 .. MaxShift) at which Later best follows Earlier, and that correlation. */
inline std::pair<int, double> BestLag(const std::vector<double>& Earlier, const std::vector<double>& Later, int MaxShift)
{
	std::pair<int, double> Best{0, -2.0};
	for (int Shift = 0; Shift <= MaxShift && Shift < int(Earlier.size()) - 2; ++Shift)
	{
		const size_t Count = Earlier.size() - size_t(Shift);
		double MeanA = 0.0;
		double MeanB = 0.0;
		for (size_t Index = 0; Index < Count; ++Index)
		{
			MeanA += Earlier[Index];
			MeanB += Later[Index + size_t(Shift)];
		}
		MeanA /= double(Count);
		MeanB /= double(Count);
		double Covariance = 0.0;
		double VarianceA = 0.0;
		double VarianceB = 0.0;
		for (size_t Index = 0; Index < Count; ++Index)
		{
			const double A = Earlier[Index] - MeanA;
			const double B = Later[Index + size_t(Shift)] - MeanB;
			Covariance += A * B;
			VarianceA += A * A;
			VarianceB += B * B;
		}
		const double Correlation = Covariance / std::sqrt(VarianceA * VarianceB + 1e-300);
		if (Correlation > Best.second)
		{
			Best = {Shift, Correlation};
		}
	}
	return Best;
}
} // namespace YurayuGltfTest
