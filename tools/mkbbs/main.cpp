// satchel-mkbbs DIR: writes a ready sample node.
int main() { return 0; }
