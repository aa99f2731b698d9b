/*
 * Concatenates pieces convertible to nonstd::string_view. StrCat builds a new string and StrAppend
 * extends an existing one, and both go through AppendPieces. AppendPieces sums the piece sizes
 * first and reserves once before appending.
 */
#pragma once

#include <initializer_list>
#include <string>

#include "behaviortree_cpp_v3/utils/string_view.hpp"

namespace BT
{
namespace strings_internal
{
inline void AppendPieces(std::string* dest, std::initializer_list<nonstd::string_view> pieces)
{
  size_t size = 0;
  for (const auto& piece : pieces)
  {
    size += piece.size();
  }
  // Reserving the existing size plus the total means the appends below never reallocate.
  dest->reserve(dest->size() + size);
  for (const auto& piece : pieces)
  {
    dest->append(piece.data(), piece.size());
  }
}

inline std::string CatPieces(std::initializer_list<nonstd::string_view> pieces)
{
  std::string out;
  AppendPieces(&out, pieces);
  return out;
}
}  // namespace strings_internal

/// Concatenates anything convertible to a string view, with a single allocation.
inline std::string StrCat()
{
  return std::string();
}

template <typename... AV>
inline std::string StrCat(const AV&... args)
{
  // Each argument is wrapped in a string_view, so it must be convertible to one; numbers are not
  // formatted.
  return strings_internal::CatPieces({nonstd::string_view(args)...});
}

template <typename... AV>
inline void StrAppend(std::string* destination, const AV&... args)
{
  strings_internal::AppendPieces(destination, {nonstd::string_view(args)...});
}

}  // namespace BT
