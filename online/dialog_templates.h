// The templates of the register question (135), the login dialog (131) and the send-game
// dialog (393), in dialog units. Their texts are keys or placeholders: the procedures set every
// visible text from the text table when the dialog opens.
#pragma once

#include "platform/dialog_host.h"

namespace online {

// Control ids the procedures and tests address.
namespace dlg {
inline constexpr int registerQuery = 135;
inline constexpr int queryYes = 6;
inline constexpr int queryNo = 7;
inline constexpr int queryBody = 1009;

inline constexpr int login = 131;
inline constexpr int loginOk = 1;
inline constexpr int loginCancel = 2;
inline constexpr int loginNewUser = 1002;
inline constexpr int loginUser = 1003;
inline constexpr int loginPassword = 1004;
inline constexpr int loginUserGroup = 1006;
inline constexpr int loginPasswordGroup = 1008;
inline constexpr int loginBody = 1010;
inline constexpr int loginError = 1011;  // the line under the fields that tells a failure
inline constexpr int userNameLimit = 64;
inline constexpr int passwordLimit = 16;

inline constexpr int sendGame = 393;
inline constexpr int sendSend = 1;
inline constexpr int sendCancel = 2;
inline constexpr int sendSender = 1014;
inline constexpr int sendSenderGroup = 1015;
inline constexpr int sendRecipientGroup = 1016;
inline constexpr int sendRecipient = 1017;
inline constexpr int sendBody = 1019;
inline constexpr int sendError = 1020;  // the line under the fields that tells a refused address
inline constexpr int addressLimit = 99;
}  // namespace dlg

const platform::DialogTemplate& registerQueryTemplate();
const platform::DialogTemplate& loginTemplate();
const platform::DialogTemplate& sendGameTemplate();

}  // namespace online
