#include "Util/ClosestName.h"

#include <algorithm>
#include <cctype>
#include <tuple>

namespace Yurayu
{
namespace
{
std::string Lower(std::string Text)
{
	std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
	return Text;
}

// Edits (insert, delete, substitute, swap two neighbours) that turn A into B.
size_t SlipDistance(const std::string& A, const std::string& B)
{
	std::vector<std::vector<size_t>> D(A.size() + 1, std::vector<size_t>(B.size() + 1, 0));
	for (size_t I = 0; I <= A.size(); ++I)
	{
		D[I][0] = I;
	}
	for (size_t J = 0; J <= B.size(); ++J)
	{
		D[0][J] = J;
	}
	for (size_t I = 1; I <= A.size(); ++I)
	{
		for (size_t J = 1; J <= B.size(); ++J)
		{
			const size_t Change = A[I - 1] == B[J - 1] ? 0 : 1;
			D[I][J] = std::min({D[I - 1][J] + 1, D[I][J - 1] + 1, D[I - 1][J - 1] + Change});
			if (I > 1 && J > 1 && A[I - 1] == B[J - 2] && A[I - 2] == B[J - 1])
			{
				D[I][J] = std::min(D[I][J], D[I - 2][J - 2] + 1);
			}
		}
	}
	return D[A.size()][B.size()];
}
} // namespace

std::string FindClosestName(const std::string& Typed, const std::vector<std::string>& Names)
{
	const std::string Wanted = Lower(Typed);
	if (Wanted.empty())
	{
		return std::string();
	}
	std::vector<const std::string*> Extended;
	for (const std::string& Name : Names)
	{
		if (Lower(Name).compare(0, Wanted.size(), Wanted) == 0)
		{
			Extended.push_back(&Name);
		}
	}
	if (Extended.size() == 1)
	{
		return *Extended.front();
	}
	// Short words allow one slip, longer ones two: "dram" is "draw", "frob" is nothing.
	const size_t Allowed = Wanted.size() <= 4 ? 1 : 2;
	const std::string* Best = nullptr;
	size_t BestDistance = Allowed + 1;
	for (const std::string& Name : Names)
	{
		const size_t Distance = SlipDistance(Wanted, Lower(Name));
		if (Distance < BestDistance)
		{
			Best = &Name;
			BestDistance = Distance;
		}
	}
	return Best != nullptr ? *Best : std::string();
}

std::vector<std::string> FindClosestNames(const std::string& Typed, const std::vector<std::string>& Names, size_t Count)
{
	// Ranked by slips, then by how much of the name the typed text shares from its start (bone
	// names share prefixes: "b_Tail99" is nearest the b_Tail bones), then in the names' order.
	const std::string Wanted = Lower(Typed);
	std::vector<std::tuple<size_t, size_t, size_t>> Ranked;
	for (size_t Index = 0; Index < Names.size(); ++Index)
	{
		const std::string Name = Lower(Names[Index]);
		size_t Shared = 0;
		while (Shared < Name.size() && Shared < Wanted.size() && Name[Shared] == Wanted[Shared])
		{
			++Shared;
		}
		Ranked.emplace_back(SlipDistance(Wanted, Name), Wanted.size() - Shared, Index);
	}
	std::sort(Ranked.begin(), Ranked.end());
	std::vector<std::string> Closest;
	for (size_t Rank = 0; Rank < Ranked.size() && Rank < Count; ++Rank)
	{
		Closest.push_back(Names[std::get<2>(Ranked[Rank])]);
	}
	return Closest;
}
} // namespace Yurayu
