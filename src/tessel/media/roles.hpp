#pragma once

#include <cstdint>
#include <initializer_list>

// The roles of a media room's participants and the sets of them that a grant names.
namespace tessel::media {

// In the order of the role lists of RolePermissions. Not every room has data partners or the
// model-quality participant.
enum class Role : std::uint8_t { Advertiser, Publisher, Observer, Agency, DataPartner, ModelQuality };

// A set of roles, written where it is declared as Roles{Role::Advertiser, Role::Agency}. A set
// that names no role or one role twice does not compile.
class Roles {
 public:
  consteval Roles(std::initializer_list<Role> roles) {  // NOLINT: written as a braced list
    if (roles.size() == 0) throw "a role set names at least one role";
    for (const Role role : roles) {
      if (has(role)) throw "a role set names each role once";
      bits_ |= bit(role);
    }
  }

  constexpr bool has(Role role) const { return (bits_ & bit(role)) != 0; }
  // Whether every role of this set is one of `roles`.
  constexpr bool within(Roles roles) const { return (bits_ & ~roles.bits_) == 0; }
  bool operator==(const Roles&) const = default;

 private:
  static constexpr std::uint8_t bit(Role role) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(role)); }

  std::uint8_t bits_ = 0;
};

// The participants' four roles, and those with the data partners.
inline constexpr Roles four_roles{Role::Advertiser, Role::Publisher, Role::Observer, Role::Agency};
inline constexpr Roles every_role_but_model_quality{Role::Advertiser, Role::Publisher, Role::Observer, Role::Agency,
                                                    Role::DataPartner};
inline constexpr Roles every_role{Role::Advertiser, Role::Publisher,   Role::Observer,
                                  Role::Agency,     Role::DataPartner, Role::ModelQuality};

}  // namespace tessel::media
