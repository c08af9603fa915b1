/*
 * Turns the service's state, cause and failure codes into text and merges property change sets
 * into a property map. The functions keep no state of their own, so they can be called in any
 * order.
 */
#include "platform/net/NetTypes.h"

namespace skirmish::platform {

// The views returned here and by the other overloads point at string literals, so they stay valid
// for the whole run.
std::string_view ToString(ClientState state) {
    switch (state) {
        case ClientState::Created:
            return "Created";
        case ClientState::ConnectingToMaster:
            return "ConnectingToMaster";
        case ClientState::ConnectedToMaster:
            return "ConnectedToMaster";
        case ClientState::JoiningLobby:
            return "JoiningLobby";
        case ClientState::JoinedLobby:
            return "JoinedLobby";
        case ClientState::Joining:
            return "Joining";
        case ClientState::Joined:
            return "Joined";
        case ClientState::Leaving:
            return "Leaving";
        case ClientState::Disconnected:
            return "Disconnected";
    }
    // Reached when the value matches no enumerator, such as a number cast to the enum. The switch
    // has no default, so a compiler can warn when a new state lacks a case.
    return "Unknown";
}

std::string_view ToString(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None:
            return "None";
        case DisconnectCause::DisconnectByClientLogic:
            return "DisconnectByClientLogic";
        case DisconnectCause::DisconnectByServerLogic:
            return "DisconnectByServerLogic";
        case DisconnectCause::ConnectionLost:
            return "ConnectionLost";
        case DisconnectCause::InvalidPacket:
            return "InvalidPacket";
    }
    return "Unknown";
}

std::string_view ToString(JoinFailure reason) {
    switch (reason) {
        case JoinFailure::None:
            return "None";
        case JoinFailure::GameFull:
            return "GameFull";
        case JoinFailure::GameClosed:
            return "GameClosed";
        case JoinFailure::GameDoesNotExist:
            return "GameDoesNotExist";
        case JoinFailure::GameIdAlreadyExists:
            return "GameIdAlreadyExists";
        case JoinFailure::NoRandomMatchFound:
            return "NoRandomMatchFound";
        case JoinFailure::PasswordWrong:
            return "PasswordWrong";
        case JoinFailure::InvalidOperation:
            return "InvalidOperation";
    }
    return "Unknown";
}

// Keys not named in `changes` keep their values: {a: 1, b: 2} with changes {a: none, c: 3} becomes
// {b: 2, c: 3}. The two arguments must be different maps, since erasing from the one being walked
// would break the loop.
void ApplyPropertyChanges(PropertyMap& target, const PropertyMap& changes) {
    for (const auto& [key, value] : changes) {
        if (value.IsNone()) {
            // Removing a key that `target` does not have does nothing, so the same change set can
            // be applied twice.
            target.erase(key);
        } else {
            target.insert_or_assign(key, value);
        }
    }
}

}  // namespace skirmish::platform
