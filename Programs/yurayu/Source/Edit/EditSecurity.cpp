/*
 * Makes the session token and judges requests against the server's identity. CheckEditRequest
 * tests host, origin and token in that order, and the first failure decides the verdict. Host and
 * origin are compared as exact strings built from Address and Port, so the port must be set before
 * requests are judged.
 */
#include "Edit/EditSecurity.h"

#include <cstdint>
#include <random>

namespace Yurayu
{
std::string FEditServerIdentity::GetOrigin() const
{
	return "http://" + Address + ":" + std::to_string(Port);
}

std::string FEditServerIdentity::GetPageUrl() const
{
	return GetOrigin() + "/?token=" + Token;
}

std::string MakeSessionToken()
{
	// std::random_device reads the kernel's generator on Linux; it is not a seeded engine.
	std::random_device Device;
	static const char Hex[] = "0123456789abcdef";
	std::string Token;
	for (int Word = 0; Word < 8; ++Word)
	{
		const uint32_t Bits = Device();
		for (int Nibble = 0; Nibble < 8; ++Nibble)
		{
			// The lowest four bits come first: the word 0x1234abcd is written as dcba4321.
			Token += Hex[(Bits >> (Nibble * 4)) & 0xF];
		}
	}
	return Token;
}

bool TokensMatch(const std::string& Expected, const std::string& Given)
{
	// An empty expected token matches nothing, not even an empty guess. Equal lengths also keep
	// the loop below within Given.
	if (Expected.empty() || Given.size() != Expected.size())
	{
		return false;
	}
	unsigned char Difference = 0;
	for (size_t Index = 0; Index < Expected.size(); ++Index)
	{
		// A bit once set stays set, so a later matching character cannot hide an earlier mismatch.
		Difference |= static_cast<unsigned char>(Expected[Index] ^ Given[Index]);
	}
	return Difference == 0;
}

EEditRequestVerdict CheckEditRequest(const FEditServerIdentity& Identity, const std::string& Host, bool bHasOrigin,
                                     const std::string& Origin, bool bNeedsToken, const std::string& Token)
{
	if (Host != Identity.Address + ":" + std::to_string(Identity.Port))
	{
		return EEditRequestVerdict::ForeignHost;
	}
	if (bHasOrigin && Origin != Identity.GetOrigin())
	{
		return EEditRequestVerdict::ForeignOrigin;
	}
	if (bNeedsToken && !TokensMatch(Identity.Token, Token))
	{
		return EEditRequestVerdict::MissingToken;
	}
	return EEditRequestVerdict::Allowed;
}

const char* DescribeVerdict(EEditRequestVerdict Verdict)
{
	switch (Verdict)
	{
	case EEditRequestVerdict::Allowed: return "allowed";
	case EEditRequestVerdict::ForeignHost: return "refused: the Host header is not this server's own address";
	case EEditRequestVerdict::ForeignOrigin: return "refused: the request comes from another origin";
	case EEditRequestVerdict::MissingToken: return "refused: the session token is missing or wrong";
	}
	return "refused";
}
} // namespace Yurayu
